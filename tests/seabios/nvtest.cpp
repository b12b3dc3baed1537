// NVTEST.EXE: the firmware's software-SMI variable service as a DOS program
// meets it, on the reference firmware. Get after set returns the bytes and
// attributes; a get with too small a buffer gets 85h and the size needed;
// malformed blocks (a pointer at or above A0000h, a name without its end, a
// data range crossing A0000h, a set larger than the store, ESI not the
// block's command word) get 82h and change nothing; filling the store ends
// in 89h with what was stored before intact, and removing frees the room.
// One line per check on the standard output; exit code 0 only when all held.
#include "cstd.h"
#include "nvvar/smi_variable_block.h"
#include "nvvar/smi_variables.h"
#include "platform/platform.h"
#include "tests/support/dos/check_group.h"

namespace {

const uint8_t TestGuid[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                              0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const uint8_t Success = 0x00, Invalid = 0x82, TooSmall = 0x85, Full = 0x89, NotFound = 0x8E;
const uint32_t Smram = 0xA0000;
const uint32_t StoreBytes = 4096;
const uint16_t FillBytes = 900;

SmiVariables* service = nullptr;


// The handler's status for a request through the program's own service.
uint8_t request(uint16_t code, const char* name, uint32_t* attributes, uint32_t* size, void* data) {
  uint16_t status = code;
  bool ok = service->callSmi(name, TestGuid, attributes, size, data, status);
  return ok ? Success : uint8_t(status >> 8);
}

uint8_t setText(const char* name, const char* text) {
  uint32_t attributes = 7, size = strlen(text);
  return request(SmiVariables::SetCode, name, &attributes, &size, const_cast<char*>(text));
}

// The value of name as text ("" when the get fails).
uint8_t getText(const char* name, char* text, uint16_t capacity) {
  uint32_t attributes = 0, size = capacity - 1;
  memset(text, 0, capacity);
  return request(SmiVariables::GetCode, name, &attributes, &size, text);
}

// A raw request with a block made by hand: every field as given.
uint16_t utf16Name[80];
uint8_t rawStatus(uint16_t code, uint32_t nameAddress, uint32_t size, uint32_t dataAddress, int32_t esiOffset) {
  SmiVariableBlock block;
  memcpy(block.Guid, TestGuid, sizeof TestGuid);
  block.NameAddress = nameAddress;
  block.Attributes = 7;
  block.DataSize = size;
  block.DataAddress = dataAddress;
  block.CommandStatus = code;
  uint32_t at = plat::linearAddress(&block);
  block.GuidAddress = at;
  plat::softwareSmi(service->smiCmdPort, code, at, at + 32 + esiOffset);
  return uint8_t(block.CommandStatus >> 8);
}

uint32_t wideName(const char* name) {
  uint16_t i = 0;
  for (; name[i]; ++i) utf16Name[i] = uint8_t(name[i]);
  utf16Name[i] = 0;
  return plat::linearAddress(utf16Name);
}

}  // namespace

int main() {
  selftest::Group g("nvtest", 2);  // a status byte in each line
  SmiVariables smi;
  service = &smi;
  g.checkLine(smi.smiCmdPort != 0, "SMI command port from the FADT", smi.smiCmdPort);
  char text[64];
  static char big[StoreBytes + 16];

  // Get after set; a replacement; a get that does not fit; a missing name.
  g.checkLine(setText("PnrTest", "first value") == Success, "set PnrTest", 0);
  g.checkLine(setText("PnrTest", "second value") == Success, "set PnrTest again", 0);
  uint32_t attributes = 0, size = sizeof text;
  uint8_t s = request(SmiVariables::GetCode, "PnrTest", &attributes, &size, text);
  g.checkLine(s == Success && size == 12 && attributes == 7 && memcmp(text, "second value", 12) == 0,
              "get returns the bytes, size 12 and attributes 7", s);
  size = 4;
  uint16_t status = SmiVariables::GetCode;
  s = smi.callSmi("PnrTest", TestGuid, nullptr, &size, text, status) ? 0 : uint8_t(status >> 8);
  g.checkLine(s == TooSmall, "get into 4 bytes: buffer too small", s);
  g.checkLine(getText("PnrNone", text, sizeof text) == NotFound, "get of a name never set: not found", NotFound);

  // Malformed blocks: each answered 82h, nothing stored or changed.
  uint32_t data = plat::linearAddress(big);
  memcpy(big, "changed", 7);
  g.checkLine(rawStatus(SmiVariables::SetCode, Smram, 7, data, 0) == Invalid, "name at A0000h", Invalid);
  g.checkLine(rawStatus(SmiVariables::SetCode, wideName("PnrTest"), 7, Smram - 4, 0) == Invalid,
              "data crossing A0000h", Invalid);
  g.checkLine(rawStatus(SmiVariables::SetCode, wideName("PnrTest"), StoreBytes, data, 0) == Invalid,
              "a set larger than the store", Invalid);
  g.checkLine(rawStatus(SmiVariables::SetCode, wideName("PnrTest"), 7, data, 4) == Invalid,
              "ESI not the block's command word", Invalid);
  for (uint16_t i = 0; i < 80; ++i) utf16Name[i] = 'A';
  g.checkLine(rawStatus(SmiVariables::SetCode, plat::linearAddress(utf16Name), 7, data, 0) == Invalid,
              "a name without its end", Invalid);
  s = getText("PnrTest", text, sizeof text);
  g.checkLine(s == Success && strcmp(text, "second value") == 0, "PnrTest unchanged after them", s);

  // Fill the store: 89h at last, the earlier variables intact, the one
  // refused not stored; removing them makes room again.
  memset(big, 'x', FillBytes);
  big[FillBytes] = 0;
  uint8_t last = Success;
  int stored = 0;
  char name[12];
  for (int i = 0; i < 10 && last == Success; ++i) {
    snprintf(name, sizeof name, "PnrFill%d", i);
    last = setText(name, big);
    if (last == Success) ++stored;
  }
  g.checkLine(last == Full && stored >= 3, "the store fills up: store full", last);
  snprintf(name, sizeof name, "PnrFill%d", stored);
  g.checkLine(getText(name, text, sizeof text) == NotFound, "the refused variable is not stored", NotFound);
  s = getText("PnrTest", text, sizeof text);
  g.checkLine(s == Success && strcmp(text, "second value") == 0, "PnrTest intact in a full store", s);
  bool removed = true;
  for (int i = 0; i < stored; ++i) {
    snprintf(name, sizeof name, "PnrFill%d", i);
    attributes = 7;
    size = 0;
    removed = removed && request(SmiVariables::SetCode, name, &attributes, &size, big) == Success;
  }
  g.checkLine(removed, "a set of size 0 removes each", 0);
  g.checkLine(setText("PnrFill0", big) == Success, "room again after the removal", 0);

  return g.conclude() ? 0 : 1;
}
