// Buffered file I/O over DOS handles (INT 21h 3Ch-42h). A file is opened
// either for reading or for writing. Reading keeps one window of the file
// in the buffer: a seek that lands inside it costs no DOS call, and a large
// read goes straight into the caller's memory. Writing collects small
// writes and passes large ones through. Short reads and short writes are
// reported as they happened; a write that DOS stores only in part fails
// every later write and the close.
#include "cstd.h"
#include "intcall.h"
#include "platform/platform.h"
#include "runtime.h"

namespace {

const uint16_t BufferBytes = 2048;
const uint16_t TransferMax = 0x8000;  // bytes per DOS read or write (CX is 16 bits)
const uint8_t FirstWithBootDrive = 4;  // DOS 4.0 added INT 21h AX=3305h
const uint16_t DeviceBit = 0x0080;      // IOCTL device information: a character device
const uint16_t CacheInstalled = 0xBABE;  // a disk cache's answer to INT 2Fh AX=4A10h BX=0
const uint16_t TempNameBytes = 13;      // what DOS adds behind the directory: 8.3 name and NUL
const uint16_t TempPathMax = 80;

dos::FileCounters counters;

bool dosSeek(uint16_t handle, uint32_t offset, uint8_t from, uint32_t& result) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x42;  // DOS: move file pointer; AL = 0 start, 1 current, 2 end
  r.al = from;
  r.bx = handle;
  r.cx = static_cast<uint16_t>(offset >> 16);
  r.dx = static_cast<uint16_t>(offset);
  intcall(0x21, &r, &r);
  ++counters.seeks;
  if (r.carry()) return false;
  result = uint32_t{r.dx} << 16 | r.ax;
  return true;
}

// Bytes moved; 0 and ok false on an error.
uint16_t dosTransfer(uint8_t function, uint16_t handle, const void* data, uint16_t count, bool& ok) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = function;  // DOS: 3Fh read, 40h write CX bytes at DS:DX
  r.bx = handle;
  r.cx = count;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(data));
  intcall(0x21, &r, &r);
  ok = !r.carry();
  return ok ? r.ax : 0;
}

// Bytes read; readError is set when DOS refused the read (carry), which
// an end of file never does.
uint16_t dosRead(uint16_t handle, void* dst, uint16_t count, bool& readError) {
  bool ok = true;
  uint16_t n = dosTransfer(0x3F, handle, dst, count, ok);
  if (!ok) readError = true;
  ++counters.reads;
  counters.bytesRead += n;
  return n;
}

uint16_t dosWrite(uint16_t handle, const void* src, uint16_t count) {
  ++counters.writes;
  bool ok = true;
  return dosTransfer(0x40, handle, src, count, ok);
}

}  // namespace

namespace plat {

struct File {
  uint16_t handle;
  bool writing;
  bool failed;        // a write stored less than it was given
  bool readError;     // DOS refused a read
  uint32_t position;  // where the caller is
  uint32_t dosPosition;  // where DOS's file pointer is
  uint32_t bufferStart;  // file offset of buffer[0]
  uint16_t bufferBytes;  // reading: bytes valid; writing: bytes waiting
  uint8_t buffer[BufferBytes];
};

namespace {

File* wrap(const dos::BiosRegs& r, bool writing) {
  if (r.carry()) return nullptr;
  File* f = new (std::nothrow) File;
  if (f == nullptr) {
    dos::BiosRegs c;
    dos::initRegs(c);
    c.ah = 0x3E;  // DOS: close handle BX
    c.bx = r.ax;
    intcall(0x21, &c, nullptr);
    return nullptr;
  }
  *f = File{r.ax, writing, false, false, 0, 0, 0, 0, {}};
  return f;
}

File* openPath(uint8_t function, uint8_t al, const char* path, bool writing) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = function;  // DOS: 3Ch create (CX attributes), 3Dh open (AL access)
  r.al = al;
  r.cx = 0;  // a plain file
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(path));
  intcall(0x21, &r, &r);
  return wrap(r, writing);
}

bool moveDos(File* f, uint32_t to) {
  if (f->dosPosition == to) return true;
  uint32_t at;
  if (!dosSeek(f->handle, to, 0, at)) return false;
  f->dosPosition = at;
  return at == to;
}

// Writes what waits in the buffer; false (and failed) when DOS stores less.
bool flush(File* f) {
  if (f->bufferBytes == 0) return !f->failed;
  uint16_t n = 0;
  if (moveDos(f, f->bufferStart)) n = dosWrite(f->handle, f->buffer, f->bufferBytes);
  f->dosPosition = f->bufferStart + n;
  if (n != f->bufferBytes) f->failed = true;
  f->bufferStart = f->dosPosition;
  f->bufferBytes = 0;
  return !f->failed;
}

// Reads the window at the current position; the bytes now in it.
uint16_t fill(File* f) {
  f->bufferStart = f->position;
  f->bufferBytes = 0;
  if (!moveDos(f, f->position)) {
    f->readError = true;  // DOS refused to move to the bytes wanted
    return 0;
  }
  f->bufferBytes = dosRead(f->handle, f->buffer, BufferBytes, f->readError);
  f->dosPosition += f->bufferBytes;
  return f->bufferBytes;
}

bool inWindow(const File* f) {
  return f->position >= f->bufferStart && f->position - f->bufferStart < f->bufferBytes;
}

}  // namespace

char currentDrive() {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x19;  // DOS: current drive in AL, 0 for A:
  intcall(0x21, &r, &r);
  return static_cast<char>('A' + r.al);
}

char bootDrive() {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x30;  // DOS: version, AL major
  intcall(0x21, &r, &r);
  if (r.al < FirstWithBootDrive) return 'C';
  dos::initRegs(r);
  r.ax = 0x3305;  // DOS: boot drive in DL, 1 for A:
  intcall(0x21, &r, &r);
  if (r.dl < 1 || r.dl > 26) return 'C';
  return static_cast<char>('A' + r.dl - 1);
}

File* openRead(const char* path) { return openPath(0x3D, 0x00, path, false); }  // AL 0: read only
File* create(const char* path) { return openPath(0x3C, 0x00, path, true); }

bool seek(File* f, int32_t offset, Seek from) {
  if (f->writing && !flush(f)) return false;
  uint32_t base = f->position;
  if (from == Seek::Start) {
    base = 0;
  } else if (from == Seek::End) {
    if (!dosSeek(f->handle, 0, 2, base)) return false;
    f->dosPosition = base;
  }
  if (offset < 0 && uint32_t(0) - static_cast<uint32_t>(offset) > base) return false;
  f->position = base + static_cast<uint32_t>(offset);
  if (f->writing) f->bufferStart = f->position;
  return true;
}

uint32_t position(File* f) { return f->position; }

int readByte(File* f) {
  if (f->writing) return -1;
  if (!inWindow(f) && fill(f) == 0) return -1;
  return f->buffer[f->position++ - f->bufferStart];
}

uint32_t read(File* f, void* dst, uint32_t count) {
  if (f->writing) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  uint32_t delivered = 0;
  while (delivered < count) {
    uint32_t want = count - delivered;
    if (inWindow(f)) {
      uint32_t n = f->bufferStart + f->bufferBytes - f->position;
      if (n > want) n = want;
      memcpy(out + delivered, f->buffer + (f->position - f->bufferStart), n);
      f->position += n;
      delivered += n;
    } else if (want >= BufferBytes) {  // straight into the caller's memory
      uint16_t ask = want > TransferMax ? TransferMax : static_cast<uint16_t>(want);
      if (!moveDos(f, f->position)) {
        f->readError = true;
        break;
      }
      uint16_t n = dosRead(f->handle, out + delivered, ask, f->readError);
      f->dosPosition += n;
      f->position += n;
      delivered += n;
      if (n < ask) break;
    } else if (fill(f) == 0) {
      break;
    }
  }
  return delivered;
}

bool readFailed(File* f) { return f->readError; }

uint32_t write(File* f, const void* src, uint32_t count) {
  if (!f->writing || f->failed) return 0;
  auto* in = static_cast<const uint8_t*>(src);
  if (f->bufferBytes + count <= BufferBytes) {
    memcpy(f->buffer + f->bufferBytes, in, count);
    f->bufferBytes = static_cast<uint16_t>(f->bufferBytes + count);
    f->position += count;
    return count;
  }
  if (!flush(f)) return 0;
  if (count < BufferBytes) return write(f, src, count);
  uint32_t stored = 0;
  while (stored < count) {  // large: straight from the caller's memory
    uint32_t left = count - stored;
    uint16_t ask = left > TransferMax ? TransferMax : static_cast<uint16_t>(left);
    if (!moveDos(f, f->position)) break;
    uint16_t n = dosWrite(f->handle, in + stored, ask);
    f->dosPosition += n;
    f->position += n;
    stored += n;
    if (n < ask) break;
  }
  f->bufferStart = f->position;
  if (stored < count) f->failed = true;
  return stored;
}

bool close(File* f) {
  bool ok = !f->writing || flush(f);
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x3E;  // DOS: close handle BX
  r.bx = f->handle;
  intcall(0x21, &r, &r);
  ok = ok && !r.carry();
  delete f;
  return ok;
}

namespace {
// A DOS call on the path DS:DX that reports by the carry flag alone.
bool pathCall(uint8_t function, const char* path) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = function;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(path));
  intcall(0x21, &r, &r);
  return !r.carry();
}
}  // namespace

bool makeFolder(const char* path) { return pathCall(0x39, path); }    // DOS: make directory
bool removeFolder(const char* path) { return pathCall(0x3A, path); }  // DOS: remove directory

bool remove(const char* path) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x41;  // DOS: delete the file DS:DX
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(path));
  intcall(0x21, &r, &r);
  return !r.carry();
}

File* createTemporary(const char* directory, char* path, size_t size) {
  size_t length = strlen(directory);
  char buffer[TempPathMax + TempNameBytes];
  if (length > TempPathMax || length + TempNameBytes > size) return nullptr;
  memcpy(buffer, directory, length);
  memset(buffer + length, 0, TempNameBytes);
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x5A;  // DOS: create a file of a new name in the directory DS:DX (CX attributes)
  r.cx = 0;     // a plain file
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer));
  intcall(0x21, &r, &r);
  File* f = wrap(r, true);
  if (f != nullptr) memcpy(path, buffer, length + TempNameBytes);
  return f;
}

bool isDevice(File* f) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ax = 0x4400;  // DOS IOCTL: device information of handle BX in DX
  r.bx = f->handle;
  intcall(0x21, &r, &r);
  return !r.carry() && (r.dx & DeviceBit) != 0;
}

uint32_t bytesToDmaBoundary(const void* buffer) {
  return 0x10000 - (linearAddress(buffer) & 0xFFFF);
}

bool commit(File* f) {
  if (f->writing && !flush(f)) return false;
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x68;  // DOS 3.3: commit handle BX (its buffers and directory entry to the disk)
  r.bx = f->handle;
  intcall(0x21, &r, &r);
  return !r.carry();
}

void flushDisks() {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x0D;  // DOS: disk reset, every modified buffer written
  intcall(0x21, &r, nullptr);
  dos::initRegs(r);
  r.ax = 0x4A10;  // multiplex: disk cache installation check, BX=0
  r.bx = 0x0000;
  intcall(0x2F, &r, &r);
  if (r.ax != CacheInstalled) return;
  dos::initRegs(r);
  r.ax = 0x4A10;  // multiplex: disk cache, BX=1: write everything held back
  r.bx = 0x0001;
  intcall(0x2F, &r, nullptr);
}

bool rename(const char* from, const char* to) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x56;  // DOS: rename DS:DX to ES:DI; fails when ES:DI exists
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(from));
  r.di = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(to));
  intcall(0x21, &r, &r);
  return !r.carry();
}

}  // namespace plat

namespace dos {

const FileCounters& fileCounters() { return counters; }

}  // namespace dos
