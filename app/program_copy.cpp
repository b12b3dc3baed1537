// The copy through one 32 KB buffer, under a temporary name; a short read or
// write ends it.
#include "app/program_copy.h"

#include "app/transfer_layout.h"
#include "cstd.h"

namespace {

const uint16_t ChunkSize = 0x8000;
const uint16_t SectorBytes = 512;
const size_t TempPathBytes = PendingCopy::TempPathBytes;

// True when path opens as a character device: a driver's device (EMMXXXX0,
// MSCD001, ...) would take the bytes and store nothing.
bool namesDevice(const char* path) {
  plat::File* present = plat::openRead(path);
  if (present == nullptr) return false;
  bool device = plat::isDevice(present);
  plat::close(present);
  return device;
}

// Copies the bytes from .. to - 1 of the source to the same offsets of the
// copy.
CopyResult copyBytes(plat::File* source, plat::File* copy, uint32_t from, uint32_t to) {
  if (from >= to) return CopyResult::Done;
  if (!plat::seek(source, static_cast<int32_t>(from), plat::Seek::Start)) return CopyResult::ReadFailed;
  if (!plat::seek(copy, static_cast<int32_t>(from), plat::Seek::Start)) return CopyResult::WriteFailed;
  // The buffer within one 64 KB page of physical memory, so that DOS moves
  // each chunk in and out in the fewest BIOS transfers: where a boundary
  // cuts the 32 KB block, the larger side, in fewer but cheaper chunks.
  TransferLayout layout = {0, 0, 0};
  uint8_t* block = allocateTransfer(ChunkSize, ChunkSize, ChunkSize / 4, 0, 0, &layout);
  if (block == nullptr) return CopyResult::NoMemory;
  uint8_t* buffer = block + layout.window;
  // Chunks of equal size, in whole sectors, rather than full ones and a
  // short last one: a short read goes through the file's small buffer,
  // which reads on past the range.
  const uint32_t most = layout.capacity / SectorBytes * SectorBytes;
  uint32_t pieces = (to - from + most - 1) / most;
  uint32_t chunkBytes = (to - from + pieces - 1) / pieces;
  chunkBytes = (chunkBytes + SectorBytes - 1) / SectorBytes * SectorBytes;  // at most most
  // A short read or write is an error: the copy is never padded.
  CopyResult result = CopyResult::Done;
  for (uint32_t remaining = to - from; remaining > 0;) {
    uint32_t chunk = remaining < chunkBytes ? remaining : chunkBytes;
    if (plat::read(source, buffer, chunk) != chunk) {
      result = CopyResult::ReadFailed;
      break;
    }
    if (plat::write(copy, buffer, chunk) != chunk) {
      result = CopyResult::WriteFailed;
      break;
    }
    if (plat::breakRequested()) {
      result = CopyResult::Interrupted;
      break;
    }
    remaining -= chunk;
  }
  delete[] block;
  return result;
}

// Commits and closes the copy; on a failure removes it.
CopyResult closeCopy(plat::File* copy, const char* temp, CopyResult result) {
  plat::commit(copy);  // its result tells nothing the close does not
  if (!plat::close(copy) && result == CopyResult::Done) result = CopyResult::CloseFailed;
  if (result != CopyResult::Done) plat::remove(temp);
  return result;
}

// The copy is whole on the disk; only now does it take the place of an older
// file of its name. DOS renames but never replaces, so the older file goes
// first: a power loss between the two leaves the whole copy under its
// temporary name and no file under the copy's.
CopyResult placeCopy(const char* temp, const char* path) {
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

}  // namespace

bool startCopy(PendingCopy* copy) {
  copy->tap = CopyTap{nullptr, false, false, 0, 0};
  memset(copy->temp, 0, sizeof copy->temp);
  plat::File* file = plat::createTemporary("\\", copy->temp, sizeof copy->temp);
  if (file == nullptr) return false;
  if (plat::isDevice(file)) {
    plat::close(file);
    return false;
  }
  copy->tap.copy = file;
  return true;
}

void discardCopy(PendingCopy* copy) {
  if (copy->tap.copy == nullptr) return;
  plat::close(copy->tap.copy);
  copy->tap.copy = nullptr;
  plat::remove(copy->temp);
}

CopyResult finishCopy(PendingCopy* copy, plat::File* source, uint32_t size, const char* path) {
  plat::File* file = copy->tap.copy;
  copy->tap.copy = nullptr;
  CopyResult result = CopyResult::Done;
  if (namesDevice(path)) result = CopyResult::Device;
  else if (copy->tap.failed) result = CopyResult::WriteFailed;
  else if (!copy->tap.started) result = copyBytes(source, file, 0, size);
  else result = copyBytes(source, file, 0, copy->tap.from);
  if (result == CopyResult::Done && copy->tap.started) result = copyBytes(source, file, copy->tap.to, size);
  plat::close(source);
  result = closeCopy(file, copy->temp, result);
  return result == CopyResult::Done ? placeCopy(copy->temp, path) : result;
}

CopyResult copyProgramFile(plat::File* source, uint32_t size, const char* path) {
  char temp[TempPathBytes] = {};
  CopyResult result = CopyResult::Device;
  if (!namesDevice(path)) {
    plat::File* copy = plat::createTemporary("\\", temp, TempPathBytes);
    if (copy == nullptr) {
      result = CopyResult::CreateFailed;
    } else {
      result = plat::isDevice(copy) ? CopyResult::Device : copyBytes(source, copy, 0, size);
      result = closeCopy(copy, temp, result);
    }
  }
  plat::close(source);
  return result == CopyResult::Done ? placeCopy(temp, path) : result;
}
