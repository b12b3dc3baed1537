// The copy through one 32 KB buffer; a short read or write ends it.
#include "app/program_copy.h"

#include "cstd.h"

CopyResult copyProgramFile(plat::File* source, uint32_t size, const char* path) {
  const uint32_t ChunkSize = 0x8000;
  uint8_t* buffer = new (std::nothrow) uint8_t[ChunkSize];
  if (buffer == nullptr) {
    plat::close(source);
    return CopyResult::NoMemory;
  }
  CopyResult result = CopyResult::Done;
  plat::File* copy = nullptr;
  if (!plat::seek(source, 0, plat::Seek::Start)) {
    result = CopyResult::ReadFailed;
  } else if ((copy = plat::create(path)) == nullptr) {
    result = CopyResult::CreateFailed;
  }
  // A short read or write is an error: the copy is never padded.
  uint32_t remaining = size;
  while (result == CopyResult::Done && remaining > 0) {
    uint32_t chunk = remaining < ChunkSize ? remaining : ChunkSize;
    if (plat::read(source, buffer, chunk) != chunk) {
      result = CopyResult::ReadFailed;
    } else if (plat::write(copy, buffer, chunk) != chunk) {
      result = CopyResult::WriteFailed;
    } else {
      remaining -= chunk;
    }
  }
  plat::close(source);
  if (copy != nullptr && !plat::close(copy) && result == CopyResult::Done) {
    result = CopyResult::CloseFailed;
  }
  if (copy != nullptr && result != CopyResult::Done) plat::remove(path);
  delete[] buffer;
  return result;
}
