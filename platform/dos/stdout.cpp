// The standard output stream: DOS handle 1, which the command line may
// redirect. Lines go out in DOS text form: every "\n" of the text and the
// end of the line become CR LF, and the whole line is one DOS write.
#include "cstd.h"
#include "intcall.h"
#include "platform/platform.h"

namespace {

const uint16_t Stdout = 1;  // DOS handle of the standard output
const size_t LocalBytes = 256;

void writeOut(const char* data, size_t count) {
  while (count > 0) {
    uint16_t n = count > 0x8000 ? 0x8000 : static_cast<uint16_t>(count);  // CX is 16 bits
    dos::BiosRegs r;
    dos::initRegs(r);
    r.ah = 0x40;  // DOS: write CX bytes at DS:DX to handle BX
    r.bx = Stdout;
    r.cx = n;
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(data));
    intcall(0x21, &r, &r);
    if (r.carry() || r.ax == 0) return;  // nowhere to go: nothing to be done about it
    data += r.ax;
    count -= r.ax;
  }
}

// The line with CR LF line ends into out, which holds at least needed bytes.
size_t translate(const char* text, char* out) {
  size_t n = 0;
  for (; *text != 0; ++text) {
    if (*text == '\n') out[n++] = '\r';
    out[n++] = *text;
  }
  out[n++] = '\r';
  out[n++] = '\n';
  return n;
}

}  // namespace

namespace plat {

void stdoutLine(const char* text) {
  size_t needed = 2;
  for (const char* p = text; *p != 0; ++p) needed += *p == '\n' ? 2 : 1;
  char local[LocalBytes];
  char* out = needed <= LocalBytes ? local : new (std::nothrow) char[needed];
  if (out != nullptr) {
    writeOut(out, translate(text, out));
    if (out != local) delete[] out;
    return;
  }
  for (const char* p = text; *p != 0; ++p)  // no memory for a copy: piece by piece
    writeOut(*p == '\n' ? "\r\n" : p, *p == '\n' ? 2 : 1);
  writeOut("\r\n", 2);
}

}  // namespace plat
