// Handles hold a file of the store, the access the open gave, and the file
// pointer. The codes are those MS-DOS returns: 2 file not found, 3 path not
// found, 4 too many open files, 5 access denied, 6 invalid handle, 0Ch
// invalid access mode; 19h for a seek before the start, as pcsim has it.
#include "dos_files.h"

#include "drive_layout.h"
#include "dos_path.h"
#include "store.h"

namespace dosfiles {

namespace {

const uint16_t ErrInvalidFunction = 1;
const uint16_t ErrTooManyFiles = 4;
const uint16_t ErrAccessDenied = 5;
const uint16_t ErrBadHandle = 6;
const uint16_t ErrBadAccessMode = 0x0C;
const uint16_t ErrSeek = 0x19;

struct Handle {
  Device device;
  int file;  // store::NoFile when closed or a device
  bool canRead, canWrite;
  uint32_t position;
};

Handle handles[Handles];

int freeHandle() {
  for (uint16_t h = 0; h < Handles; ++h)
    if (handles[h].device == NoDevice && handles[h].file == store::NoFile) return h;
  return -1;
}

Handle* fileHandle(uint16_t handle, uint16_t& error) {
  if (handle >= Handles || handles[handle].file == store::NoFile) {
    error = ErrBadHandle;
    return nullptr;
  }
  return &handles[handle];
}

bool attach(int file, bool canRead, bool canWrite, uint16_t& handle, uint16_t& error) {
  int h = freeHandle();
  if (h < 0) {
    error = ErrTooManyFiles;
    return false;
  }
  handles[h] = Handle{NoDevice, file, canRead, canWrite, 0};
  handle = static_cast<uint16_t>(h);
  return true;
}

// The path of an existing file, or the error for it.
int existing(uint32_t path, char* canonical, uint16_t& error) {
  error = dospath::canonical(path, canonical);
  if (error != 0) return store::NoFile;
  int file = store::find(canonical);
  if (file == store::NoFile) error = store::parentExists(canonical) ? dospath::FileNotFound : dospath::PathNotFound;
  return file;
}

}  // namespace

void reset() {
  const Device devices[] = {Stdin, Stdout, Stderr, Aux, Prn};
  for (uint16_t h = 0; h < Handles; ++h)
    handles[h] = Handle{h < 5 ? devices[h] : NoDevice, store::NoFile, false, false, 0};
}

bool create(uint32_t path, uint16_t& handle, uint16_t& error) {
  char canonical[qdrive::PathBytes];
  error = dospath::canonical(path, canonical);
  if (error != 0) return false;
  if (!store::parentExists(canonical)) {
    error = dospath::PathNotFound;
    return false;
  }
  int file = store::find(canonical);
  if (file != store::NoFile && (store::isDirectory(file) || store::isReadOnly(file))) {
    error = ErrAccessDenied;
    return false;
  }
  if (freeHandle() < 0) {
    error = ErrTooManyFiles;
    return false;
  }
  file = store::create(canonical);
  if (file == store::NoFile) {  // the root directory is full
    error = ErrAccessDenied;
    return false;
  }
  return attach(file, true, true, handle, error);
}

bool open(uint32_t path, uint8_t mode, uint16_t& handle, uint16_t& error) {
  uint8_t access = mode & 7;  // 0 read, 1 write, 2 both; the sharing bits are not looked at
  if (access > 2) {
    error = ErrBadAccessMode;
    return false;
  }
  char canonical[qdrive::PathBytes];
  int file = existing(path, canonical, error);
  if (file == store::NoFile) return false;
  if (store::isDirectory(file) || (access != 0 && store::isReadOnly(file))) {
    error = ErrAccessDenied;
    return false;
  }
  return attach(file, access != 1, access != 0, handle, error);
}

bool remove(uint32_t path, uint16_t& error) {
  char canonical[qdrive::PathBytes];
  int file = existing(path, canonical, error);
  if (file == store::NoFile) return false;
  if (store::isDirectory(file) || store::isReadOnly(file)) {
    error = ErrAccessDenied;
    return false;
  }
  store::remove(file);
  return true;
}

bool rename(uint32_t from, uint32_t to, uint16_t& error) {
  char source[qdrive::PathBytes], target[qdrive::PathBytes];
  int file = existing(from, source, error);
  if (file == store::NoFile) return false;
  error = dospath::canonical(to, target);
  if (error != 0) return false;
  if (!store::parentExists(target)) {
    error = dospath::PathNotFound;
    return false;
  }
  if (store::isDirectory(file) || store::find(target) != store::NoFile) {
    error = ErrAccessDenied;
    return false;
  }
  store::rename(file, target);
  return true;
}

bool close(uint16_t handle, uint16_t& error) {
  if (handle < Handles && handles[handle].device != NoDevice) {
    handles[handle].device = NoDevice;
    return true;
  }
  Handle* h = fileHandle(handle, error);
  if (h == nullptr) return false;
  h->file = store::NoFile;
  return true;
}

bool read(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error) {
  done = 0;
  if (handle < Handles && handles[handle].device != NoDevice) return true;  // no keyboard input here
  Handle* h = fileHandle(handle, error);
  if (h == nullptr) return false;
  if (!h->canRead) {
    error = ErrAccessDenied;
    return false;
  }
  done = static_cast<uint16_t>(store::read(h->file, h->position, linear, count));
  h->position += done;
  return true;
}

bool write(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error) {
  done = 0;
  if (handle < Handles && handles[handle].device != NoDevice) {
    writeDevice(handles[handle].device, linear, count);
    done = count;
    return true;
  }
  Handle* h = fileHandle(handle, error);
  if (h == nullptr) return false;
  if (!h->canWrite) {
    error = ErrAccessDenied;
    return false;
  }
  if (count == 0) {  // a write of nothing sets the file's end here
    store::truncate(h->file, h->position);
    return true;
  }
  done = static_cast<uint16_t>(store::write(h->file, h->position, linear, count));
  h->position += done;
  return true;
}

bool seek(uint16_t handle, uint8_t from, int32_t offset, uint32_t& position, uint16_t& error) {
  if (handle < Handles && handles[handle].device != NoDevice) {
    position = 0;
    return true;
  }
  Handle* h = fileHandle(handle, error);
  if (h == nullptr) return false;
  int64_t base = from == 0 ? 0 : from == 1 ? int64_t{h->position} : from == 2 ? int64_t{store::size(h->file)} : -1;
  if (base < 0) {
    error = ErrInvalidFunction;
    return false;
  }
  int64_t p = base + offset;
  if (p < 0) {
    error = ErrSeek;
    return false;
  }
  h->position = static_cast<uint32_t>(p);
  position = h->position;
  return true;
}

bool deviceInfo(uint16_t handle, uint16_t& info, uint16_t& error) {
  if (handle >= Handles || (handles[handle].device == NoDevice && handles[handle].file == store::NoFile)) {
    error = ErrBadHandle;
    return false;
  }
  const Device device = handles[handle].device;
  if (device == NoDevice) {
    info = 2;  // a file on C:, the only drive
    return true;
  }
  info = 0x80C0;  // a device, binary, no end of input
  if (device == Stdin || device == Stdout || device == Stderr) info |= 0x03;  // the console
  return true;
}

}  // namespace dosfiles
