// File handles of the DOS services, over host files.
#include "sim/pcsim/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "sim/drive.h"

namespace pcsim {

namespace {
std::string canonical(const std::string& dosPath) {
  std::string p;
  size_t from = dosPath.size() >= 2 && dosPath[1] == ':' ? 2 : 0;
  for (size_t i = from; i < dosPath.size(); ++i)
    p += char(std::toupper(static_cast<unsigned char>(dosPath[i] == '/' ? '\\' : dosPath[i])));
  if (p.empty() || p[0] != '\\') p = "\\" + p;
  return p;
}

off_t sizeOf(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? st.st_size : 0;
}

// The host file as one stat sees it.
struct HostFile {
  bool exists = false, directory = false;
  uint64_t size = 0;
  explicit HostFile(const std::string& host) {
    struct stat st;
    exists = stat(host.c_str(), &st) == 0;
    directory = exists && S_ISDIR(st.st_mode);
    size = exists ? uint64_t(st.st_size) : 0;
  }
};
}  // namespace

DosFiles::DosFiles(Session& s) : s_(s), free_(s.board.desc().disk.freeBytes) {}

DosFiles::~DosFiles() {
  for (auto& f : files_)
    if (f) ::close(f->fd);
}

bool DosFiles::readOnly(const std::string& dosPath, const std::string& hostPath, bool exists) const {
  for (const std::string& ro : s_.board.desc().disk.readOnly)
    if (canonical(ro) == canonical(dosPath)) return true;
  return access(hostPath.c_str(), W_OK) != 0 && exists;
}

int DosFiles::freeHandle() const {
  for (int h = 0; h < kHandles; ++h)
    if (devices_[h] == None && !files_[h]) return h;
  return -1;
}

std::optional<DosFiles::Open>* DosFiles::file(uint16_t handle) {
  if (handle >= kHandles || !files_[handle]) return nullptr;
  return &files_[handle];
}

bool DosFiles::attach(const std::string& host, int flags, bool canRead, bool canWrite, uint16_t& handle,
                      uint16_t& error) {
  int h = freeHandle();
  if (h < 0) {
    error = kErrTooManyFiles;
    return false;
  }
  int fd = ::open(host.c_str(), flags, 0644);
  if (fd < 0) {
    error = kErrAccessDenied;
    return false;
  }
  files_[h] = Open{fd, canRead, canWrite, 0};
  handle = uint16_t(h);
  return true;
}

bool DosFiles::create(const std::string& path, uint16_t& handle, uint16_t& error) {
  std::string host;
  int dosError = 0;
  if (!sim::resolveDosPath(s_.options.drive, path, true, host, dosError)) {
    error = uint16_t(dosError == sim::kDosFileNotFound ? kErrPathNotFound : dosError);
    return false;
  }
  HostFile f(host);
  if (f.directory || readOnly(path, host, f.exists)) {
    error = kErrAccessDenied;
    return false;
  }
  if (!attach(host, O_RDWR | O_CREAT | O_TRUNC, true, true, handle, error)) return false;
  if (free_) *free_ += f.size;  // truncating gave its space back
  return true;
}

bool DosFiles::open(const std::string& path, uint8_t mode, uint16_t& handle, uint16_t& error) {
  uint8_t access = mode & 7;  // 0 read, 1 write, 2 read/write
  if (access > 2) {
    error = kErrBadAccessMode;
    return false;
  }
  std::string host;
  int dosError = 0;
  if (!sim::resolveDosPath(s_.options.drive, path, false, host, dosError)) {
    error = uint16_t(dosError);
    return false;
  }
  HostFile f(host);
  if (f.directory || (access != 0 && readOnly(path, host, f.exists))) {
    error = kErrAccessDenied;
    return false;
  }
  return attach(host, access == 0 ? O_RDONLY : O_RDWR, access != 1, access != 0, handle, error);
}

bool DosFiles::close(uint16_t handle, uint16_t& error) {
  if (handle < kHandles && devices_[handle] != None) {
    devices_[handle] = None;
    return true;
  }
  std::optional<Open>* f = file(handle);
  if (!f) {
    error = kErrBadHandle;
    return false;
  }
  ::close((*f)->fd);
  f->reset();
  return true;
}

DosFiles::Open* DosFiles::openFile(uint16_t handle, Access access, uint16_t& error) {
  std::optional<Open>* f = file(handle);
  if (!f) {
    error = kErrBadHandle;
    return nullptr;
  }
  Open& o = **f;
  if ((access == Access::Read && !o.canRead) || (access == Access::Write && !o.canWrite)) {
    error = kErrAccessDenied;
    return nullptr;
  }
  return &o;
}

bool DosFiles::read(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error) {
  done = 0;
  if (handle < kHandles && devices_[handle] != None) return true;  // devices: nothing to read
  Open* open = openFile(handle, Access::Read, error);
  if (!open) return false;
  Open& o = *open;
  uint64_t size = uint64_t(sizeOf(o.fd));
  uint64_t end = std::min<uint64_t>(size, uint64_t(o.position) + count);
  const std::optional<uint32_t>& bad = s_.board.desc().disk.readErrorAt;
  if (bad && *bad >= o.position && *bad < end) {  // the sector holding that byte cannot be read
    error = kErrReadFault;
    return false;
  }
  std::vector<uint8_t> buf(end > o.position ? end - o.position : 0);
  ssize_t n = buf.empty() ? 0 : pread(o.fd, buf.data(), buf.size(), o.position);
  if (n < 0) {
    error = kErrReadFault;
    return false;
  }
  for (ssize_t i = 0; i < n; ++i) s_.write8(uint32_t(linear + i), buf[size_t(i)]);
  o.position += uint32_t(n);
  done = uint16_t(n);
  s_.dosReadBytes += uint64_t(n);
  return true;
}

bool DosFiles::write(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error) {
  done = 0;
  std::string bytes;
  for (uint16_t i = 0; i < count; ++i) bytes += char(s_.read8(uint32_t(linear + i)));
  if (handle < kHandles && devices_[handle] != None) {
    if (devices_[handle] == Stdout || devices_[handle] == Stdin) s_.writeStdout(bytes);  // CON
    else if (devices_[handle] == Stderr) s_.writeStderr(bytes);
    done = count;
    return true;
  }
  Open* open = openFile(handle, Access::Write, error);
  if (!open) return false;
  Open& o = *open;
  uint64_t size = uint64_t(sizeOf(o.fd));
  if (count == 0) {  // a write of nothing sets the file's end here
    if (free_ && o.position < size) *free_ += size - o.position;
    if (ftruncate(o.fd, o.position) != 0) {
      error = kErrWriteFault;
      return false;
    }
    return true;
  }
  uint64_t end = uint64_t(o.position) + count;
  uint64_t growth = end > size ? end - size : 0;
  uint64_t n = count;
  if (free_ && growth > *free_) n -= growth - *free_;  // the disk fills up: a short write, no error
  ssize_t w = n ? pwrite(o.fd, bytes.data(), size_t(n), o.position) : 0;
  if (w < 0) {
    error = kErrWriteFault;
    return false;
  }
  uint64_t newEnd = uint64_t(o.position) + uint64_t(w);
  if (free_ && newEnd > size) *free_ -= newEnd - size;
  o.position = uint32_t(newEnd);
  done = uint16_t(w);
  s_.dosWriteBytes += uint64_t(w);
  return true;
}

bool DosFiles::remove(const std::string& path, uint16_t& error) {
  std::string host;
  int dosError = 0;
  if (!sim::resolveDosPath(s_.options.drive, path, false, host, dosError)) {
    error = uint16_t(dosError);
    return false;
  }
  HostFile f(host);
  if (f.directory || readOnly(path, host, f.exists)) {
    error = kErrAccessDenied;
    return false;
  }
  if (::unlink(host.c_str()) != 0) {
    error = kErrAccessDenied;
    return false;
  }
  if (free_) *free_ += f.size;
  return true;
}

bool DosFiles::seek(uint16_t handle, uint8_t from, int32_t offset, uint32_t& position, uint16_t& error) {
  if (handle < kHandles && devices_[handle] != None) {
    position = 0;
    return true;
  }
  Open* open = openFile(handle, Access::Any, error);
  if (!open) return false;
  Open& o = *open;
  int64_t base = from == 0 ? 0 : from == 1 ? int64_t(o.position) : from == 2 ? int64_t(sizeOf(o.fd)) : -1;
  if (base < 0) {
    error = 1;  // invalid function
    return false;
  }
  int64_t p = base + offset;
  if (p < 0) {
    error = kErrSeek;
    return false;
  }
  o.position = uint32_t(p);
  position = o.position;
  return true;
}

}  // namespace pcsim
