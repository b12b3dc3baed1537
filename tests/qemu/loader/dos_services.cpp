// INT 21h and INT 20h: the DOS calls the project's programs make, the same
// set pcsim serves. Any other ends the run with a message naming it.
#include "bios.h"
#include "channels.h"
#include "cstd.h"
#include "dos_files.h"
#include "dos_memory.h"
#include "dos_path.h"
#include "int_frame.h"
#include "memory_map.h"
#include "program.h"
#include "real_mode.h"
#include "run_end.h"
#include "store.h"

namespace {

const uint8_t DosMajor = 6, DosMinor = 22;     // as MS-DOS 6.22 reports itself
const uint32_t BdaTicks = 0x46C;               // BIOS data area: timer ticks since midnight
const uint32_t KeyWaitTicks = 182;             // ten seconds at 18.2 ticks a second
const char PauseTail[] = "/C PAUSE";
const char Comspec[] = "\\COMMAND.COM";

uint16_t childReturn;  // INT 21h AH=4Dh: how the last child ended

void succeed(IntFrame* f) { f->flags &= static_cast<uint16_t>(~FlagCarry); }
void fail(IntFrame* f, uint16_t error) {
  f->flags |= FlagCarry;
  f->ax = error;
}
void result(IntFrame* f, bool ok, uint16_t value, uint16_t error) {
  if (!ok) return fail(f, error);
  f->ax = value;
  succeed(f);
}

void writeStdout(const char* text) {
  dosfiles::writeDevice(dosfiles::Stdout, qmap::linear(text), static_cast<uint16_t>(strlen(text)));
}

// A key from the BIOS, waiting up to KeyWaitTicks; false when none comes.
bool waitForKey() {
  uint32_t start = far::read16(BdaTicks);
  for (;;) {
    dos::BiosRegs r;
    dos::initRegs(r);
    r.ah = 0x01;  // keyboard: is a key waiting? ZF clear when one is
    biosCall(0x16, &r);
    if ((r.eflags & FlagZero) == 0) {
      dos::initRegs(r);
      r.ah = 0x00;  // keyboard: read the key
      biosCall(0x16, &r);
      return true;
    }
    if (static_cast<uint16_t>(far::read16(BdaTicks) - start) > KeyWaitTicks) return false;
  }
}

// The command tail of an EXEC parameter block, without blanks around it.
void execTail(const IntFrame* f, char* tail, size_t size) {
  uint32_t block = qmap::linear(f->es, f->bx);
  uint32_t at = qmap::linear(far::read16(block + 4), far::read16(block + 2));
  uint8_t length = far::read8(at);
  size_t n = 0;
  for (uint8_t i = 0; i < length && n + 1 < size; ++i) tail[n++] = static_cast<char>(far::read8(at + 1 + i));
  while (n > 0 && (tail[n - 1] == ' ' || tail[n - 1] == '\r')) --n;
  tail[n] = 0;
  size_t skip = 0;
  while (tail[skip] == ' ') ++skip;
  memmove(tail, tail + skip, n - skip + 1);
  for (char* c = tail; *c != 0; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
}

// EXEC, as far as the command interpreter's "pause" goes: its message on
// standard output, a key, the line end.
void exec(IntFrame* f) {
  if (f->al != 0) stopRun("INT 21h AH=4Bh AL=%02Xh is not served", f->al);
  char path[qdrive::PathBytes];
  uint16_t error = dospath::canonical(qmap::linear(f->ds, f->dx), path);
  char tail[128];
  execTail(f, tail, sizeof tail);
  if (error == 0 && strcmp(path, Comspec) == 0 && strcmp(tail, PauseTail) == 0) {
    writeStdout("Press any key to continue . . .");
    if (!waitForKey()) stopRun("\"pause\" waits for a key and none was typed");
    writeStdout("\r\n");
    childReturn = 0;  // a normal end, code 0
    return result(f, true, 0, 0);
  }
  if (error == 0 && strcmp(path, Comspec) != 0 && store::find(path) == store::NoFile)
    error = dospath::FileNotFound;
  if (error != 0) return fail(f, error);  // nothing to start: DOS says why
  stopRun("EXEC of \"C:%s\" with \"%s\" is not served", path, tail);
}

// AH=5Ah: eight hexadecimal digits behind the directory, the first name not
// taken, as MS-DOS makes them from the clock.
void createTemporary(IntFrame* f) {
  const uint32_t path = qmap::linear(f->ds, f->dx);
  uint16_t length = 0;
  while (length < qdrive::PathBytes && far::read8(path + length) != 0) ++length;
  const char Hex[] = "0123456789ABCDEF";
  uint16_t error = 0, handle = 0;
  for (uint32_t name = far::read16(BdaTicks), tries = 0; tries < 0x100; ++tries, ++name) {
    for (int i = 0; i < 8; ++i) far::write8(path + length + i, static_cast<uint8_t>(Hex[(name >> (28 - 4 * i)) & 0xF]));
    far::write8(path + length + 8, 0);
    char canonical[qdrive::PathBytes];
    if (dospath::canonical(path, canonical) == 0 && store::find(canonical) != store::NoFile) continue;
    bool ok = dosfiles::create(path, handle, error);
    return result(f, ok, handle, error);
  }
  fail(f, 5);  // access denied: every name taken
}

}  // namespace

extern "C" void serveDos(IntFrame* f) {
  const uint32_t dsdx = qmap::linear(f->ds, f->dx);
  uint16_t error = 0, handle = 0, done = 0, largest = 0;
  switch (f->ah) {
    case 0x00:  // terminate
      program::end(0);
    case 0x09: {  // $-terminated text to standard output
      uint16_t n = 0;
      while (n < 0xFFFF && far::read8(dsdx + n) != '$') ++n;
      dosfiles::writeDevice(dosfiles::Stdout, dsdx, n);
      f->al = '$';
      return;
    }
    case 0x19:  // current drive: AL, 0 for A:
      f->al = 2;  // C:, the only drive
      return;
    case 0x25:  // set the vector AL to DS:DX
      far::write16(uint32_t{f->al} * 4, f->dx);
      far::write16(uint32_t{f->al} * 4 + 2, f->ds);
      return;
    case 0x35:  // the vector AL in ES:BX
      f->bx = far::read16(uint32_t{f->al} * 4);
      f->es = far::read16(uint32_t{f->al} * 4 + 2);
      return;
    case 0x0D:  // disk reset: the store is written back at the end of the run
      return;
    case 0x68: {  // commit handle BX: nothing is held back
      uint16_t info = 0;
      bool ok = dosfiles::deviceInfo(f->bx, info, error);
      return result(f, ok, f->ax, error);
    }
    case 0x5A:  // create a file of a new name in the directory DS:DX
      return createTemporary(f);
    case 0x33:  // AL=05h: the boot drive in DL, 1 for A:
      if (f->al != 0x05) stopRun("INT 21h AH=33h AL=%02Xh is not served", f->al);
      f->dl = 3;  // C:, the drive the loader started from
      return;
    case 0x30:  // version: AL major, AH minor
      f->ax = static_cast<uint16_t>(DosMinor << 8 | DosMajor);
      f->bx = f->cx = 0;
      return;
    case 0x3C: {  // create DS:DX
      bool ok = dosfiles::create(dsdx, handle, error);
      return result(f, ok, handle, error);
    }
    case 0x3D: {  // open DS:DX, AL access
      bool ok = dosfiles::open(dsdx, f->al, handle, error);
      return result(f, ok, handle, error);
    }
    case 0x3E: {  // close BX
      bool ok = dosfiles::close(f->bx, error);
      return result(f, ok, f->ax, error);
    }
    case 0x3F: {  // read CX bytes of BX to DS:DX
      bool ok = dosfiles::read(f->bx, dsdx, f->cx, done, error);
      return result(f, ok, done, error);
    }
    case 0x40: {  // write CX bytes at DS:DX to BX
      bool ok = dosfiles::write(f->bx, dsdx, f->cx, done, error);
      return result(f, ok, done, error);
    }
    case 0x41: {  // delete DS:DX
      bool ok = dosfiles::remove(dsdx, error);
      return result(f, ok, f->ax, error);
    }
    case 0x42: {  // seek BX by CX:DX from AL; DX:AX the new position
      uint32_t position = 0;
      bool ok = dosfiles::seek(f->bx, f->al, static_cast<int32_t>(uint32_t{f->cx} << 16 | f->dx), position, error);
      if (ok) f->dx = static_cast<uint16_t>(position >> 16);
      return result(f, ok, static_cast<uint16_t>(position), error);
    }
    case 0x44: {  // IOCTL; AL=00h: device information of handle BX in DX
      if (f->al != 0) stopRun("INT 21h AH=44h AL=%02Xh is not served", f->al);
      uint16_t info = 0;
      bool ok = dosfiles::deviceInfo(f->bx, info, error);
      if (ok) f->dx = info;
      return result(f, ok, info, error);
    }
    case 0x48: {  // allocate BX paragraphs
      uint16_t segment = dosmemory::allocate(f->bx, program::psp(), error, largest);
      if (segment == 0) f->bx = largest;
      return result(f, segment != 0, segment, error);
    }
    case 0x49: {  // free the block at ES
      bool ok = dosmemory::release(f->es, error);
      return result(f, ok, f->ax, error);
    }
    case 0x4A: {  // resize the block at ES to BX paragraphs
      bool ok = dosmemory::resize(f->es, f->bx, error, largest);
      if (!ok) f->bx = largest;
      return result(f, ok, f->ax, error);
    }
    case 0x4B:  // EXEC
      return exec(f);
    case 0x4C:  // end with AL
      program::end(f->al);
    case 0x4D:  // how the last child ended
      return result(f, true, childReturn, 0);
    case 0x56: {  // rename DS:DX to ES:DI
      bool ok = dosfiles::rename(dsdx, qmap::linear(f->es, f->di), error);
      return result(f, ok, f->ax, error);
    }
    default:
      stopRun("INT 21h AH=%02Xh is not served", f->ah);
  }
}

extern "C" void serveTerminate(IntFrame*) { program::end(0); }
