// CaptureFolder: the capture's files, written through the platform's file
// calls, and taken away again when the capture fails.
#include "capture/capture_folder.h"

#include "cstd.h"
#include "hw/hw_access.h"

namespace {

const uint16_t LineBytes = 200;  // longest line of the board file, CR LF included

}  // namespace

CaptureFolder::CaptureFolder(const char* folder)
    : names_(nullptr), buffer_(nullptr), count_(0), bytes_(0), file_(nullptr), madeFolder_(false), triedFolder_(false) {
  folder_[0] = 0;
  failed_[0] = 0;
  if (strlen(folder) > MaxFolderLength) return;
  strcpy(folder_, folder);
  names_ = new (std::nothrow) char[MaxFiles][NameSize];
  buffer_ = new (std::nothrow) uint32_t[ChunkBytes / sizeof(uint32_t)];
}

CaptureFolder::~CaptureFolder() {
  if (file_ != nullptr) plat::close(file_);
  delete[] buffer_;
  delete[] names_;
}

// "A:\CAP" and "ROM.BIN" give "A:\CAP\ROM.BIN"; a folder that ends in a
// backslash or a drive's colon takes the name directly.
void CaptureFolder::pathOf(const char* name, char* path) const {
  size_t n = strlen(folder_);
  strcpy(path, folder_);
  if (n > 0 && folder_[n - 1] != '\\' && folder_[n - 1] != ':') path[n++] = '\\';
  strcpy(path + n, name);
}

bool CaptureFolder::fail(const char* name) {
  strncpy(failed_, name, NameSize - 1);
  failed_[NameSize - 1] = 0;
  return false;
}

bool CaptureFolder::clearBoardFile(const char* boardName, const char* tempName) {
  char path[MaxFolderLength + NameSize + 1];
  pathOf(tempName, path);
  plat::remove(path);
  pathOf(boardName, path);
  plat::remove(path);  // fails when there is none, which is what is wanted
  plat::File* left = plat::openRead(path);
  if (left == nullptr) return true;
  plat::close(left);  // read-only, or not a file that can be removed
  return fail(boardName);
}

bool CaptureFolder::open(const char* name) {
  if (count_ == MaxFiles) return fail(name);
  strncpy(names_[count_], name, NameSize - 1);
  names_[count_][NameSize - 1] = 0;
  ++count_;  // remembered before it exists: a half-created file is removed too
  char path[MaxFolderLength + NameSize + 1];
  pathOf(name, path);
  file_ = plat::create(path);
  // The first file that cannot be created may only lack its folder.
  if (file_ == nullptr && makeMissingFolder()) file_ = plat::create(path);
  return file_ != nullptr || fail(name);
}

bool CaptureFolder::makeMissingFolder() {
  if (triedFolder_ || folder_[0] == 0) return false;
  triedFolder_ = true;
  // "A:\CAP" is made as "A:\CAP"; a drive or a root ("A:", "A:", "")
  // is never missing.
  char path[MaxFolderLength + 1];
  strcpy(path, folder_);
  size_t n = strlen(path);
  if (n > 1 && path[n - 1] == '\\' && path[n - 2] != ':') path[--n] = 0;
  if (path[n - 1] == ':' || path[n - 1] == '\\') return false;
  madeFolder_ = plat::makeFolder(path);
  return madeFolder_;
}

bool CaptureFolder::put(const void* bytes, uint32_t count) {
  if (file_ == nullptr) return false;
  uint32_t stored = plat::write(file_, bytes, count);
  bytes_ += stored;
  return stored == count || fail(names_[count_ - 1]);
}

bool CaptureFolder::line(const char* format, ...) {
  char text[LineBytes];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, LineBytes - 2, format, args);
  va_end(args);
  if (n < 0) n = 0;
  if (n > LineBytes - 3) n = LineBytes - 3;  // cut, as vsnprintf cut it
  text[n++] = '\r';
  text[n++] = '\n';
  return put(text, static_cast<uint32_t>(n));
}

bool CaptureFolder::close() {
  if (file_ == nullptr) return false;
  bool stored = plat::close(file_);
  file_ = nullptr;
  return stored || fail(names_[count_ - 1]);
}

// A BIOS or driver may leave FS with a 64 KB limit behind after a file
// call: the flat limit is loaded again before each chunk is read.
bool CaptureFolder::copyMemory(const char* name, uint32_t address, uint32_t length) {
  if (!open(name)) return false;
  for (uint32_t done = 0; done < length;) {
    uint32_t n = length - done < ChunkBytes ? length - done : ChunkBytes;
    hwAccessSlot->loadFlatSegment();
    hwAccessSlot->readMemBlock(address + done, buffer_, n);
    if (!put(buffer_, n)) return false;
    done += n;
  }
  return close();
}

bool CaptureFolder::publish(const char* tempName, const char* finalName) {
  char from[MaxFolderLength + NameSize + 1];
  char to[MaxFolderLength + NameSize + 1];
  pathOf(tempName, from);
  pathOf(finalName, to);
  return plat::rename(from, to) || fail(finalName);
}

void CaptureFolder::removeAll() {
  if (file_ != nullptr) {
    plat::close(file_);
    file_ = nullptr;
  }
  char path[MaxFolderLength + NameSize + 1];
  for (uint16_t i = 0; i < count_; ++i) {
    pathOf(names_[i], path);
    plat::remove(path);
  }
  count_ = 0;
  bytes_ = 0;
  if (madeFolder_) {  // the folder this capture made goes with its files
    strcpy(path, folder_);
    size_t n = strlen(path);
    if (n > 1 && path[n - 1] == '\\') path[n - 1] = 0;
    plat::removeFolder(path);
    madeFolder_ = false;
  }
}
