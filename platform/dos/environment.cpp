// The environment block: NAME=VALUE texts, an empty text, then (DOS 3.0 and
// later) a word count and the program's full path. Read through GS from the
// segment the PSP names.
#include "runtime.h"
#include "x86.h"

namespace {

const uint16_t PspEnvironment = 0x2C;  // PSP word: segment of the environment block
const uint16_t EnvironmentMax = 0x8000;  // DOS keeps the block below 32 KB

// Offset of the first byte of the text at offset, or of the next text.
uint16_t skipText(uint16_t at) {
  while (at < EnvironmentMax && x86::rdgs8(at) != 0) ++at;
  return at + 1;
}

// GS on the environment block; false when the program has none.
bool selectEnvironment() {
  x86::setgs(dos::pspSegment());
  uint16_t segment = x86::rdgs16(PspEnvironment);
  if (segment == 0) return false;
  x86::setgs(segment);
  return true;
}

void copyOut(uint16_t at, char* buffer, uint16_t size) {
  uint16_t n = 0;
  while (n + 1 < size && at < EnvironmentMax) {
    char c = static_cast<char>(x86::rdgs8(at++));
    if (c == 0) break;
    buffer[n++] = c;
  }
  buffer[n] = 0;
}

}  // namespace

namespace dos {

bool getEnvironment(const char* name, char* buffer, uint16_t size) {
  if (!selectEnvironment()) return false;
  for (uint16_t at = 0; at < EnvironmentMax && x86::rdgs8(at) != 0; at = skipText(at)) {
    uint16_t i = 0;
    while (name[i] != 0 && x86::rdgs8(at + i) == static_cast<uint8_t>(name[i])) ++i;
    if (name[i] == 0 && x86::rdgs8(at + i) == '=') {
      copyOut(at + i + 1, buffer, size);
      return true;
    }
  }
  return false;
}

void getProgramPath(char* buffer, uint16_t size) {
  buffer[0] = 0;
  if (!selectEnvironment()) return;
  uint16_t at = 0;
  while (at < EnvironmentMax && x86::rdgs8(at) != 0) at = skipText(at);
  if (at >= EnvironmentMax - 4) return;
  if (x86::rdgs16(at + 1) == 0) return;  // no strings follow (DOS before 3.0)
  copyOut(at + 3, buffer, size);
}

}  // namespace dos
