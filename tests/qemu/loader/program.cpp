// MZ header fields by their offsets; the PSP by the offsets MS-DOS uses.
#include "program.h"

#include "block_move.h"
#include "channels.h"
#include "cstd.h"
#include "dos_files.h"
#include "dos_memory.h"
#include "dos_path.h"
#include "memory_map.h"
#include "real_mode.h"
#include "store.h"

// The switch into the program and back (loader_entry.S).
struct StartRegisters {
  uint16_t cs, ip, ss, sp, ds, es, ax, bx, cx, dx, si, di, bp;
};
extern "C" int runProgram(const StartRegisters* start);
extern "C" [[noreturn]] void leaveProgram(uint8_t code);

namespace program {

namespace {

const uint16_t PspParas = 0x10;     // 256 bytes
const uint16_t TailMax = 126;       // characters of a command tail before its CR

struct __attribute__((packed)) MzHeader {
  uint16_t Signature, LastPageBytes, Pages, Relocations, HeaderParas, MinAlloc, MaxAlloc;
  uint16_t Ss, Sp, Checksum, Ip, Cs, RelocationTable, Overlay;
};
static_assert(sizeof(MzHeader) == 28, "the MZ header's fixed part is 28 bytes");

uint16_t running;  // PSP of the running program
bool isLast;

uint32_t imageBytes(const MzHeader& h) {
  uint32_t bytes = uint32_t{h.Pages} * 512 - (h.LastPageBytes ? 512 - h.LastPageBytes : 0);
  uint32_t header = uint32_t{h.HeaderParas} * 16;
  return bytes > header ? bytes - header : 0;
}

void writePsp(uint16_t psp, uint16_t end, uint16_t parent, uint16_t environment, const qdrive::Command* c) {
  uint32_t a = qmap::linear(psp, 0);
  far::fill(a, 0, 256);
  far::write16(a + 0x00, 0x20CD);  // INT 20h
  far::write16(a + 0x02, end);     // first segment behind the program's memory
  far::write16(a + 0x16, parent);
  const uint8_t handles[20] = {1, 1, 1, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  far::copyOut(handles, a + 0x18, sizeof handles);
  far::write16(a + 0x2C, environment);
  far::write16(a + 0x32, sizeof handles);
  far::write16(a + 0x34, 0x18);  // the handle table, far pointer: offset, PSP
  far::write16(a + 0x36, psp);
  far::write8(a + 0x50, 0xCD);   // INT 21h; RETF
  far::write8(a + 0x51, 0x21);
  far::write8(a + 0x52, 0xCB);
  far::fill(a + 0x5D, ' ', 11);  // the two default FCBs: blank names
  far::fill(a + 0x6D, ' ', 11);
  uint8_t length = c != nullptr ? c->TailLength : 0;
  far::write8(a + 0x80, length);
  if (c != nullptr) far::copyOut(c->Tail, a + 0x81, length);
  far::write8(a + 0x81 + length, '\r');
}

void append(char* block, size_t& n, const char* text) {
  size_t length = strlen(text);
  memcpy(block + n, text, length + 1);
  n += length + 1;
}

// COMSPEC and PATH, the end of the variables, a count of 1 and the path.
uint16_t writeEnvironment(const char* path, uint16_t& error) {
  char block[40 + qdrive::PathBytes];
  size_t n = 0;
  append(block, n, "COMSPEC=C:\\COMMAND.COM");
  append(block, n, "PATH=C:\\");
  block[n++] = 0;  // no more variables
  block[n++] = 1;  // one text follows: the program's full path
  block[n++] = 0;
  block[n++] = 'C';
  block[n++] = ':';
  append(block, n, path);
  uint16_t largest = 0;
  uint16_t segment = dosmemory::allocate(static_cast<uint16_t>((n + 15) / 16), qmap::ParentPsp, error, largest);
  if (segment != 0) far::copyOut(block, qmap::linear(segment, 0), static_cast<uint16_t>(n));
  return segment;
}

bool relocate(int file, const MzHeader& h, uint16_t loadSegment) {
  uint16_t entries[2 * 64];  // offset, segment pairs
  for (uint16_t done = 0; done < h.Relocations;) {
    uint16_t n = h.Relocations - done > 64 ? 64 : static_cast<uint16_t>(h.Relocations - done);
    uint32_t from = store::address(file) + h.RelocationTable + uint32_t{done} * 4;
    if (!blockmove::copy(from, qmap::linear(entries), uint32_t{n} * 4)) return false;
    for (uint16_t i = 0; i < n; ++i) {
      uint32_t where = qmap::linear(static_cast<uint16_t>(loadSegment + entries[2 * i + 1]), entries[2 * i]);
      far::write16(where, static_cast<uint16_t>(far::read16(where) + loadSegment));
    }
    done = static_cast<uint16_t>(done + n);
  }
  return true;
}

int refuse(const char* path, const char* why) {
  channel::log("run C:%s: %s", path, why);
  return NotStarted;
}

}  // namespace

void initParent() { writePsp(qmap::ParentPsp, qmap::FirstMcb, qmap::ParentPsp, 0, nullptr); }

int run(const qdrive::Command& command, bool lastCommand) {
  char path[qdrive::PathBytes];
  if (dospath::canonical(command.Path, path) != 0) return refuse(command.Path, "not a path");
  int file = store::find(path);
  if (file == store::NoFile || store::isDirectory(file)) return refuse(path, "no such file on the drive");
  MzHeader h;
  if (store::size(file) < sizeof h || !blockmove::copy(store::address(file), qmap::linear(&h), sizeof h) ||
      (h.Signature != 0x5A4D && h.Signature != 0x4D5A) ||
      uint32_t{h.HeaderParas} * 16 + imageBytes(h) > store::size(file))
    return refuse(path, "not an MZ executable");

  uint16_t error = 0, largest = 0;
  uint16_t environment = writeEnvironment(path, error);
  if (environment == 0) return refuse(path, "no memory for the environment");
  uint32_t imageParas = (imageBytes(h) + 15) / 16;
  uint32_t need = PspParas + imageParas + h.MinAlloc;
  uint32_t want = PspParas + imageParas + h.MaxAlloc;
  if (want > 0xFFFF) want = 0xFFFF;
  dosmemory::allocate(0xFFFF, 0, error, largest);  // the impossible, to learn the largest block
  if (largest < need) {
    dosmemory::releaseAll(qmap::ParentPsp);
    return refuse(path, "not enough memory to load it");
  }
  uint16_t paras = static_cast<uint16_t>(want < largest ? want : largest);
  uint16_t psp = dosmemory::allocate(paras, 0, error, largest);
  dosmemory::setOwner(psp, psp);
  dosmemory::setOwner(environment, psp);
  writePsp(psp, static_cast<uint16_t>(psp + paras), qmap::ParentPsp, environment, &command);

  uint16_t loadSegment = static_cast<uint16_t>(psp + PspParas);
  if (!blockmove::copy(store::address(file) + uint32_t{h.HeaderParas} * 16, qmap::linear(loadSegment, 0),
                       imageBytes(h)) ||
      !relocate(file, h, loadSegment)) {
    dosmemory::releaseAll(psp);
    return refuse(path, "its load image could not be moved into place");
  }

  StartRegisters start;
  start.cs = static_cast<uint16_t>(loadSegment + h.Cs);
  start.ip = h.Ip;
  start.ss = static_cast<uint16_t>(loadSegment + h.Ss);
  start.sp = h.Sp;
  start.ds = start.es = psp;
  start.ax = start.bx = 0;
  start.cx = 0x00FF;  // as MS-DOS leaves them
  start.dx = psp;
  start.si = h.Ip;
  start.di = h.Sp;
  start.bp = 0x091C;

  dosfiles::reset();
  running = psp;
  isLast = lastCommand;
  channel::log("run C:%s%.*s", path, command.TailLength, command.Tail);
  int code = runProgram(&start);
  dosmemory::releaseAll(psp);
  running = 0;
  return code;
}

uint16_t psp() { return running; }
bool last() { return isLast; }
void end(uint8_t code) { leaveProgram(code); }

}  // namespace program
