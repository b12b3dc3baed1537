// Host files: DOS paths on drive C: map into a host folder.
#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>

#include <cstdio>
#include <set>
#include <string>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace plat {

struct File {
  std::FILE* stream;
  bool writing;
  bool readError;  // a read met the drive's read fault or a host error
};

}  // namespace plat

namespace plat::host {
namespace {
std::string root = ".";
DiskFaults faults;
std::set<File*> openFiles;
bool serviceSinceFlat = false;
char current = 'C';

// Every file call is a DOS call on a real machine.
void serviceRan() { serviceSinceFlat = true; }

// The name in folder that matches name without regard to case, or name.
std::string matchName(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return name;
  std::string found = name;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}
}  // namespace

void setDriveRoot(const std::string& folder) { root = folder; }
const std::string& driveRoot() { return root; }
DiskFaults& diskFaults() { return faults; }
bool& serviceSinceFlatLimit() { return serviceSinceFlat; }
void setCurrentDrive(char letter) { current = letter; }

std::string hostPathOf(const std::string& dosPath) {
  std::string path = root;
  std::string name;
  for (size_t i = 0; i <= dosPath.size(); ++i) {
    char c = i < dosPath.size() ? dosPath[i] : '\\';
    if (c == '\\' || c == '/') {
      if (!name.empty()) path += "/" + matchName(path, name);
      name.clear();
    } else {
      name += c;
    }
  }
  return path;
}

void closeAllFiles() {
  for (File* f : openFiles) {
    std::fclose(f->stream);
    delete f;
  }
  openFiles.clear();
}

}  // namespace plat::host

namespace plat {

namespace {
File* adopt(std::FILE* stream, bool writing) {
  if (!stream) return nullptr;
  File* f = new File{stream, writing, false};
  host::openFiles.insert(f);
  return f;
}
}  // namespace

char currentDrive() {
  host::serviceRan();
  return host::current;
}

File* openRead(const char* path) {
  host::serviceRan();
  return adopt(std::fopen(host::hostPathOf(path).c_str(), "rb"), false);
}

File* create(const char* path) {
  host::serviceRan();
  return adopt(std::fopen(host::hostPathOf(path).c_str(), "wb"), true);
}

bool seek(File* file, int32_t offset, Seek from) {
  host::serviceRan();
  int whence = from == Seek::Start ? SEEK_SET : from == Seek::Current ? SEEK_CUR : SEEK_END;
  return std::fseek(file->stream, offset, whence) == 0;
}

uint32_t position(File* file) { return static_cast<uint32_t>(std::ftell(file->stream)); }

namespace {
// The bytes a read of count bytes at the current position may deliver: all
// of them, or those before the drive's faulty byte when the read would
// reach it (it then fails there, as a bad sector does). Bytes behind the
// faulty one read normally.
uint32_t readableBytes(File* file, uint32_t count) {
  long long bad = host::faults.readErrorAt;
  long long at = std::ftell(file->stream);
  if (bad < 0 || bad < at || bad >= at + static_cast<long long>(count)) return count;
  struct stat st;
  if (fstat(fileno(file->stream), &st) != 0 || bad >= st.st_size) return count;  // the file ends first
  file->readError = true;
  return static_cast<uint32_t>(bad - at);
}
}  // namespace

int readByte(File* file) {
  host::serviceRan();
  if (readableBytes(file, 1) == 0) return -1;
  int c = std::fgetc(file->stream);
  if (c == EOF && std::ferror(file->stream)) file->readError = true;
  return c == EOF ? -1 : c;
}

uint32_t read(File* file, void* dst, uint32_t count) {
  host::serviceRan();
  uint32_t n = static_cast<uint32_t>(std::fread(dst, 1, readableBytes(file, count), file->stream));
  if (std::ferror(file->stream)) file->readError = true;
  return n;
}

bool readFailed(File* file) { return file->readError; }

uint32_t write(File* file, const void* src, uint32_t count) {
  host::serviceRan();
  long long& free = host::faults.freeBytes;
  if (free >= 0 && count > free) count = static_cast<uint32_t>(free);
  uint32_t stored = static_cast<uint32_t>(std::fwrite(src, 1, count, file->stream));
  if (free >= 0) free -= stored;
  return stored;
}

bool close(File* file) {
  host::serviceRan();
  host::openFiles.erase(file);
  bool ok = std::fclose(file->stream) == 0;
  delete file;
  return ok;
}

bool remove(const char* path) {
  host::serviceRan();
  return std::remove(host::hostPathOf(path).c_str()) == 0;
}

bool rename(const char* from, const char* to) {
  std::string source = host::hostPathOf(from), target = host::hostPathOf(to);
  if (std::FILE* present = std::fopen(target.c_str(), "rb")) {  // DOS never replaces a file
    std::fclose(present);
    return false;
  }
  return std::rename(source.c_str(), target.c_str()) == 0;
}

}  // namespace plat
