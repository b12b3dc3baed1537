// Host files: DOS paths on drive C: map into a host folder.
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/platform.h"
#include "tools/common/host_folder.h"

namespace plat {

struct File {
  std::FILE* stream;
  bool writing;
  bool readError;  // a read met the drive's read fault or a host error
  bool device;     // a driver's character device: it takes the bytes, stores nothing
};

}  // namespace plat

namespace plat::host {
namespace {
std::string root = ".";
DiskFaults faults;
std::set<File*> openFiles;
bool serviceSinceFlat = false;
char current = 'C';
char boot = 'C';

bool breakSeen = false;

// Every file call is a DOS call on a real machine, where DOS looks for
// Ctrl-Break first.
void serviceRan() {
  serviceSinceFlat = true;
  if (++output().fileCalls != faults.breakAtCall) return;
  if (output().handlersTaken) breakSeen = true;
  else plat::exitProcess(0);  // DOS's own handler ends the program
}

// The first name in folder that matches name without regard to case, or
// name in upper case.
std::string matchName(const std::string& folder, const std::string& name) {
  std::vector<std::string> found = tool::caseBlindEntries(folder, name);
  return found.empty() ? tool::upperAscii(name) : found.front();
}
}  // namespace

void forgetBreak() { breakSeen = false; }

void setDriveRoot(const std::string& folder) { root = folder; }
const std::string& driveRoot() { return root; }
DiskFaults& diskFaults() { return faults; }
bool& serviceSinceFlatLimit() { return serviceSinceFlat; }
void setCurrentDrive(char letter) { current = letter; }
void setBootDrive(char letter) { boot = letter; }

namespace {
// A DOS path of drive C: in one spelling: upper case, "C:" dropped, from the root.
std::string canonical(const std::string& dosPath) {
  std::string p = tool::upperAscii(dosPath);
  if (p.size() >= 2 && p[1] == ':') p = p.substr(2);
  for (char& c : p)
    if (c == '/') c = '\\';
  return !p.empty() && p[0] == '\\' ? p : "\\" + p;
}

bool readOnly(const char* dosPath) {
  for (const std::string& ro : faults.readOnly)
    if (canonical(ro) == canonical(dosPath)) return true;
  return false;
}
}  // namespace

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
File* adopt(std::FILE* stream, bool writing, bool device = false) {
  if (!stream) return nullptr;
  File* f = new File{stream, writing, false, device};
  host::openFiles.insert(f);
  return f;
}

// True when the last name of the DOS path is a driver's device, with any extension.
bool namesDevice(const std::string& dosPath) {
  size_t slash = dosPath.find_last_of("\\/");
  std::string name = dosPath.substr(slash == std::string::npos ? 0 : slash + 1);
  name = name.substr(0, name.find('.'));
  for (const std::string& d : host::faults.devices)
    if (strcasecmp(d.c_str(), name.c_str()) == 0) return true;
  return false;
}

File* openDevice(bool writing) { return adopt(std::fopen("/dev/null", writing ? "wb" : "rb"), writing, true); }
}  // namespace

char currentDrive() {
  host::serviceRan();
  return host::current;
}

char bootDrive() {
  host::serviceRan();
  return host::boot;
}

File* openRead(const char* path) {
  host::serviceRan();
  if (namesDevice(path)) return openDevice(false);
  return adopt(std::fopen(host::hostPathOf(path).c_str(), "rb"), false);
}

File* create(const char* path) {
  host::serviceRan();
  if (namesDevice(path)) return openDevice(true);
  if (host::readOnly(path)) return nullptr;  // DOS: access denied
  return adopt(std::fopen(host::hostPathOf(path).c_str(), "wb"), true);
}

File* createTemporary(const char* directory, char* path, size_t size) {
  host::serviceRan();
  for (unsigned n = 0; n < 0x100; ++n) {  // 8 hexadecimal digits, as DOS makes the name
    char name[9];
    std::snprintf(name, sizeof name, "%08X", 0x00C1A000u + n);
    std::string dosPath = std::string(directory) + name;
    std::string host = host::hostPathOf(dosPath);
    if (std::FILE* present = std::fopen(host.c_str(), "rb")) {
      std::fclose(present);
      continue;
    }
    if (dosPath.size() + 1 > size) return nullptr;
    File* f = adopt(std::fopen(host.c_str(), "wb"), true);
    if (f) std::memcpy(path, dosPath.c_str(), dosPath.size() + 1);
    return f;
  }
  return nullptr;
}

void takeInterruptHandlers() {
  host::output().handlersTaken = true;
  host::breakSeen = false;
}

void releaseInterruptHandlers() { host::output().handlersTaken = false; }

bool breakRequested() { return host::breakSeen; }

bool isDevice(File* file) {
  host::serviceRan();
  return file->device;
}

uint32_t bytesToDmaBoundary(const void*) { return 0x10000; }

bool commit(File* file) {
  host::serviceRan();
  ++host::output().commits;
  return std::fflush(file->stream) == 0;
}

void flushDisks() {
  host::serviceRan();
  ++host::output().flushes;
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
  if (file->device) return static_cast<uint32_t>(std::fwrite(src, 1, count, file->stream));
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
  if (namesDevice(path)) return false;  // a device is not deleted, nor a directory
  if (tool::isFolder(host::hostPathOf(path))) return false;
  if (host::readOnly(path)) return false;
  return std::remove(host::hostPathOf(path).c_str()) == 0;
}

bool makeFolder(const char* path) {
  host::serviceRan();
  return ::mkdir(host::hostPathOf(path).c_str(), 0777) == 0;
}

bool removeFolder(const char* path) {
  host::serviceRan();
  return ::rmdir(host::hostPathOf(path).c_str()) == 0;
}

bool rename(const char* from, const char* to) {
  host::serviceRan();
  if (namesDevice(from) || namesDevice(to)) return false;  // nor renamed
  if (host::readOnly(from)) return false;
  std::string source = host::hostPathOf(from), target = host::hostPathOf(to);
  if (std::FILE* present = std::fopen(target.c_str(), "rb")) {  // DOS never replaces a file
    std::fclose(present);
    return false;
  }
  return std::rename(source.c_str(), target.c_str()) == 0;
}

}  // namespace plat
