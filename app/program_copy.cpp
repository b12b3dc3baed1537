// The copy through one 32 KB buffer, under a temporary name; a short read or
// write ends it.
#include "app/program_copy.h"

#include "cstd.h"

namespace {

const uint32_t ChunkSize = 0x8000;
const size_t TempPathBytes = 16;  // "\" and a DOS name of 8.3 characters, NUL

// True when path opens as a character device: a driver's device (EMMXXXX0,
// MSCD001, ...) would take the bytes and store nothing.
bool namesDevice(const char* path) {
  plat::File* present = plat::openRead(path);
  if (present == nullptr) return false;
  bool device = plat::isDevice(present);
  plat::close(present);
  return device;
}

CopyResult copyBytes(plat::File* source, plat::File* copy, uint32_t size, uint8_t* buffer) {
  // A short read or write is an error: the copy is never padded.
  for (uint32_t remaining = size; remaining > 0;) {
    uint32_t chunk = remaining < ChunkSize ? remaining : ChunkSize;
    if (plat::read(source, buffer, chunk) != chunk) return CopyResult::ReadFailed;
    if (plat::write(copy, buffer, chunk) != chunk) return CopyResult::WriteFailed;
    if (plat::breakRequested()) return CopyResult::Interrupted;
    remaining -= chunk;
  }
  return CopyResult::Done;
}

// Writes the whole file under a new name in the root directory, committed
// and closed; temp receives the name. Nothing stays behind on a failure.
CopyResult writeTemporary(plat::File* source, uint32_t size, char* temp, uint8_t* buffer) {
  if (!plat::seek(source, 0, plat::Seek::Start)) return CopyResult::ReadFailed;
  plat::File* copy = plat::createTemporary("\\", temp, TempPathBytes);
  if (copy == nullptr) return CopyResult::CreateFailed;
  CopyResult result = plat::isDevice(copy) ? CopyResult::Device : copyBytes(source, copy, size, buffer);
  plat::commit(copy);  // its result tells nothing the close does not
  if (!plat::close(copy) && result == CopyResult::Done) result = CopyResult::CloseFailed;
  if (result != CopyResult::Done) plat::remove(temp);
  return result;
}

}  // namespace

CopyResult copyProgramFile(plat::File* source, uint32_t size, const char* path) {
  uint8_t* buffer = new (std::nothrow) uint8_t[ChunkSize];
  CopyResult result = CopyResult::NoMemory;
  char temp[TempPathBytes] = {};
  if (buffer != nullptr) result = namesDevice(path) ? CopyResult::Device : writeTemporary(source, size, temp, buffer);
  plat::close(source);
  delete[] buffer;
  if (result != CopyResult::Done) return result;
  // The copy is whole on the disk; only now does it take the place of an
  // older file of its name. DOS renames but never replaces.
  plat::flushDisks();
  if (plat::breakRequested()) {  // the older file is not given up for a run that stops
    plat::remove(temp);
    return CopyResult::Interrupted;
  }
  plat::remove(path);
  if (!plat::rename(temp, path)) {
    plat::remove(temp);
    return CopyResult::PlaceFailed;
  }
  return CopyResult::Done;
}
