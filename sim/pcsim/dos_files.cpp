// File handles of the DOS services, over host files and devices.
#include "sim/pcsim/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace pcsim {

namespace {
// Also the drive assumed for the board's read-only names that give none.
const char FaultyDrive = 'C';  // the board's [disk] faults belong to drive C:

// 0 when fstat fails, so a read then finds the end at once.
off_t sizeOf(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? st.st_size : 0;
}

uint64_t hostSize(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// The device field is not compared.
bool samePath(const DosPath& a, const DosPath& b) { return a.drive == b.drive && a.dirs == b.dirs && a.name == b.name; }
}  // namespace

// free_ stays empty when the board sets no limit, and every free-space step below is then skipped.
DosFiles::DosFiles(Session& s, const DosDrives& drives, DosDevices& devices, DosCritical& critical)
    : s_(s), drives_(drives), devices_(devices), critical_(critical), free_(s.board.desc().disk.freeBytes) {
  // What the command interpreter hands down: standard input, output and
  // error on CON, then AUX and PRN.
  handles_[0] = Handle{DosDevice::Con, ConRoute::Stdout, nullptr};
  // Handle 0 is CON for reading; a write to it would also go to the stdout stream.
  handles_[1] = Handle{DosDevice::Con, ConRoute::Stdout, nullptr};
  handles_[2] = Handle{DosDevice::Con, ConRoute::Stderr, nullptr};
  handles_[3] = Handle{DosDevice::Aux, ConRoute::Screen, nullptr};
  handles_[4] = Handle{DosDevice::Prn, ConRoute::Screen, nullptr};
}

DosFiles::~DosFiles() = default;

DosFiles::Open::~Open() { ::close(fd); }

// Read-only for three reasons: a link out of the drive, a name in the board's list, or a host file
// that cannot be written. A file that does not exist yet is read-only only for the first two.
bool DosFiles::readOnly(const Resolved& r) const {
  if (r.outside) return true;  // a link out of the drive is never written through
  for (const std::string& ro : s_.board.desc().disk.readOnly) {
    DosPath p;
    uint16_t ignored = 0;
    // A board entry that does not parse never matches.
    if (parseDosPath(ro, FaultyDrive, p, ignored) && samePath(p, r.path)) return true;
  }
  return r.exists && access(r.host.c_str(), W_OK) != 0;
}

// The lowest free slot, as DOS gives out handles.
int DosFiles::freeHandle() const {
  for (int h = 0; h < Handles; ++h)
    if (!handles_[size_t(h)].used()) return h;
  return -1;
}

bool DosFiles::attach(const Resolved& r, int flags, bool canRead, bool canWrite, uint16_t& handle, uint16_t& error) {
  int h = freeHandle();
  if (h < 0) {
    error = ErrTooManyFiles;
    return false;
  }
  // The mode 0644 matters only when O_CREAT makes the file.
  int fd = ::open(r.host.c_str(), flags, 0644);
  if (fd < 0) {
    error = ErrAccessDenied;
    return false;
  }
  // The Open owns fd and its destructor closes it once no handle shares it. faulty marks files on
  // drive C:, the only drive whose faults and free space are applied.
  handles_[size_t(h)] = Handle{DosDevice::None, ConRoute::Screen,
                               std::shared_ptr<Open>(new Open{fd, canRead, canWrite, r.path.drive == FaultyDrive, 0,
                                                              r.path.drive, r.host, {}})};
  handle = uint16_t(h);
  return true;
}

bool DosFiles::attachDevice(DosDevice device, uint16_t& handle, uint16_t& error) {
  int h = freeHandle();
  if (h < 0) {
    error = ErrTooManyFiles;
    return false;
  }
  handles_[size_t(h)] = Handle{device, ConRoute::Screen, nullptr};
  handle = uint16_t(h);
  return true;
}

bool DosFiles::create(const std::string& path, uint16_t& handle, uint16_t& error) {
  Resolved r;
  if (!drives_.resolve(path, true, r, error)) return false;
  // A device name is opened, not created.
  if (r.path.device != DosDevice::None) return attachDevice(r.path.device, handle, error);
  if (r.directory || readOnly(r)) {
    error = ErrAccessDenied;
    return false;
  }
  // The old size is taken before truncation so that its space can be given back.
  uint64_t oldSize = hostSize(r.host);
  holdBack(r.host);
  if (!attach(r, O_RDWR | O_CREAT | O_TRUNC, true, true, handle, error)) return false;
  // Recreating a 1000-byte file on C: with 500 bytes free leaves 1500 free.
  if (free_ && r.path.drive == FaultyDrive) *free_ += oldSize;  // truncating gave its space back
  return true;
}

bool DosFiles::open(const std::string& path, uint8_t mode, uint16_t& handle, uint16_t& error) {
  // Bits above the low three (sharing) are ignored.
  uint8_t access = mode & 7;  // 0 read, 1 write, 2 read/write
  if (access > 2) {
    error = ErrBadAccessMode;
    return false;
  }
  Resolved r;
  if (!drives_.resolve(path, false, r, error)) return false;
  if (r.path.device != DosDevice::None) return attachDevice(r.path.device, handle, error);
  // Read-only files stay open for reading; only write access is refused.
  if (r.directory || (access != 0 && readOnly(r))) {
    error = ErrAccessDenied;
    return false;
  }
  // Mode 1 is write-only (canRead false), mode 2 both.
  return attach(r, access == 0 ? O_RDONLY : O_RDWR, access != 1, access != 0, handle, error);
}

bool DosFiles::redirectStdout(const std::string& path, uint16_t& error) {
  uint16_t h = 0;
  if (!create(path, h, error)) return false;
  handles_[1] = handles_[h];
  // CON opened by name gets the Screen route; here it becomes Stdout, so "> CON" output still
  // counts as the program's standard output.
  if (handles_[1].device == DosDevice::Con) handles_[1].route = ConRoute::Stdout;
  handles_[h] = Handle{};
  return true;
}

bool DosFiles::close(uint16_t handle, uint16_t& error) {
  if (handle >= Handles || !handles_[handle].used()) {
    error = ErrBadHandle;
    return false;
  }
  // Dropping the shared_ptr closes the file only when no duplicate still holds it.
  handles_[handle] = Handle{};
  return true;
}

bool DosFiles::duplicate(uint16_t handle, uint16_t& copy, uint16_t& error) {
  if (handle >= Handles || !handles_[handle].used()) {
    error = ErrBadHandle;
    return false;
  }
  int h = freeHandle();
  if (h < 0) {
    error = ErrTooManyFiles;
    return false;
  }
  handles_[size_t(h)] = handles_[handle];
  copy = uint16_t(h);
  return true;
}

bool DosFiles::forceDuplicate(uint16_t handle, uint16_t target, uint16_t& error) {
  if (handle >= Handles || target >= Handles || !handles_[handle].used()) {
    error = ErrBadHandle;
    return false;
  }
  // Assigning releases the Open that target held, which is closed if no other handle shares it.
  handles_[target] = handles_[handle];  // what target held is closed
  return true;
}

bool DosFiles::deviceInfo(uint16_t handle, uint16_t& info, uint16_t& error) {
  if (handle >= Handles || !handles_[handle].used()) {
    error = ErrBadHandle;
    return false;
  }
  const Handle& h = handles_[handle];
  if (h.file) {
    // A file on C: gives 2, with bit 7 clear to mark it as a file.
    info = uint16_t(h.file->drive - 'A');
    return true;
  }
  info = 0x80C0;  // a device, binary, no end of input
  if (h.device == DosDevice::Con) info |= 0x03;  // console input and output
  if (h.device == DosDevice::Nul) info |= 0x04;
  if (h.device == DosDevice::Clock) info |= 0x08;
  return true;
}

DosFiles::Open* DosFiles::openFile(uint16_t handle, Access access, uint16_t& error) {
  // A device handle has no file, so it is a bad handle here; read, write, commit and seek test for
  // devices first.
  if (handle >= Handles || !handles_[handle].file) {
    error = ErrBadHandle;
    return nullptr;
  }
  Open& o = *handles_[handle].file;
  if ((access == Access::Read && !o.canRead) || (access == Access::Write && !o.canWrite)) {
    error = ErrAccessDenied;
    return nullptr;
  }
  return &o;
}

void DosFiles::afterDiskTransfer() {
  if (s_.board.desc().disk.blockMoveCache) s_.board.cpu().limitDataSegments();
}

bool DosFiles::read(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error) {
  done = 0;
  if (handle < Handles && handles_[handle].device != DosDevice::None)
    return devices_.read(handles_[handle].device, linear, count, done, error);
  Open* open = openFile(handle, Access::Read, error);
  if (!open) return false;
  Open& o = *open;
  afterDiskTransfer();
  uint64_t size = uint64_t(sizeOf(o.fd));
  // end is clamped to the file size; a position at or past the end reads 0 bytes.
  uint64_t end = std::min<uint64_t>(size, uint64_t(o.position) + count);
  const std::optional<uint32_t>& bad = s_.board.desc().disk.readErrorAt;
  // Position 100 and count 50 fail with a bad byte at 120; with it at 150 they read normally.
  if (o.faulty && bad && *bad >= o.position && *bad < end) {  // the sector holding that byte cannot be read
    const uint8_t DataAreaRead = 0x38 | 0x06;  // AH: Ignore, Retry and Fail allowed; the data area; a read
    const uint8_t DataError = 0x04;            // DI: bad CRC
    CriticalAnswer a = critical_.raise(CriticalError{std::string("Data error reading drive ") + o.drive,
                                                     DataAreaRead, uint8_t(o.drive - 'A'), DataError});
    if (a == CriticalAnswer::Ignore) {  // as if read: the buffer stays as it was
      // Ignore advances the position as if the bytes were read, and guest memory is not touched.
      done = uint16_t(end - o.position);
      o.position = uint32_t(end);
      return true;
    }
    error = ErrFailOnInt24;  // Fail; after Abort, or while the answer is awaited, the registers stay
    return false;
  }
  std::vector<uint8_t> buf(end > o.position ? end - o.position : 0);
  ssize_t n = buf.empty() ? 0 : pread(o.fd, buf.data(), buf.size(), o.position);
  if (n < 0) {
    error = ErrReadFault;
    return false;
  }
  for (ssize_t i = 0; i < n; ++i) s_.write8(uint32_t(linear + i), buf[size_t(i)]);
  // Counted with the position before it advances.
  countFileAccess(s_, Transfer::Read, o.position, uint32_t(n), linear, o.buffer);
  o.position += uint32_t(n);
  done = uint16_t(n);
  return true;
}

bool DosFiles::write(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error) {
  std::string bytes;
  // The bytes come out of guest memory before any device or file sees them.
  for (uint16_t i = 0; i < count; ++i) bytes += char(s_.read8(uint32_t(linear + i)));
  return writeBytes(handle, bytes, done, error, linear);
}

bool DosFiles::writeBytes(uint16_t handle, const std::string& bytes, uint16_t& done, uint16_t& error, uint32_t linear) {
  done = 0;
  if (handle < Handles && handles_[handle].device != DosDevice::None)
    return devices_.write(handles_[handle].device, handles_[handle].route, bytes, done, error);
  Open* open = openFile(handle, Access::Write, error);
  if (!open) return false;
  Open& o = *open;
  afterDiskTransfer();
  // The disk's state is saved before any change, truncation included.
  holdBack(o.host);
  uint64_t size = uint64_t(sizeOf(o.fd));
  if (bytes.empty()) {  // a write of nothing sets the file's end here
    // Cutting an 800-byte file at 300 frees 500 bytes.
    if (free_ && o.faulty && o.position < size) *free_ += size - o.position;
    if (ftruncate(o.fd, o.position) != 0) {
      error = ErrWriteFault;
      return false;
    }
    return true;
  }
  uint64_t end = uint64_t(o.position) + bytes.size();
  uint64_t growth = end > size ? end - size : 0;
  uint64_t n = bytes.size();
  // Size 1000, position 900, 300 bytes and 50 free: growth is 200, so 150 bytes are written, the
  // end is 1050 and 0 bytes are left free.
  if (free_ && o.faulty && growth > *free_) n -= growth - *free_;  // the disk fills up: a short write, no error
  ssize_t w = n ? pwrite(o.fd, bytes.data(), size_t(n), o.position) : 0;
  if (w < 0) {
    error = ErrWriteFault;
    return false;
  }
  uint64_t newEnd = uint64_t(o.position) + uint64_t(w);
  // Only growth past the old end uses space; overwriting costs nothing.
  if (free_ && o.faulty && newEnd > size) *free_ -= newEnd - size;
  countFileAccess(s_, Transfer::Write, o.position, uint32_t(w), linear, o.buffer);
  o.position = uint32_t(newEnd);
  done = uint16_t(w);
  return true;
}

bool DosFiles::remove(const std::string& path, uint16_t& error) {
  Resolved r;
  if (!drives_.resolve(path, false, r, error)) return false;
  if (r.path.device != DosDevice::None || r.directory || readOnly(r)) {
    error = ErrAccessDenied;  // devices and directories are not deleted
    return false;
  }
  // The size is measured before unlink; it reads 0 if stat fails.
  uint64_t size = hostSize(r.host);
  holdBack(r.host);
  if (::unlink(r.host.c_str()) != 0) {
    error = ErrAccessDenied;
    return false;
  }
  if (free_ && r.path.drive == FaultyDrive) *free_ += size;
  return true;
}

bool DosFiles::makeFolder(const std::string& path, uint16_t& error) {
  Resolved r;
  if (!drives_.resolve(path, true, r, error)) return false;
  // forCreate lets the new name be missing while its parent folders must exist. An empty name
  // means the path names an existing directory, and outside is checked on the parent folder.
  if (r.path.device != DosDevice::None || r.path.name.empty() || r.exists || r.outside ||
      ::mkdir(r.host.c_str(), 0777) != 0) {
    error = ErrAccessDenied;  // a name that is taken, a device, or a folder outside the drive
    return false;
  }
  return true;
}

bool DosFiles::removeFolder(const std::string& path, uint16_t& error) {
  Resolved r;
  if (!drives_.resolve(path, false, r, error)) return false;
  // rmdir refuses a folder that is not empty.
  if (!r.directory || r.path.name.empty() || r.outside || ::rmdir(r.host.c_str()) != 0) {
    error = ErrAccessDenied;  // not a folder, the root, or not empty
    return false;
  }
  return true;
}

bool DosFiles::rename(const std::string& from, const std::string& to, uint16_t& error) {
  Resolved source, target;
  // The source must exist; the target may be missing.
  if (!drives_.resolve(from, false, source, error) || !drives_.resolve(to, true, target, error)) return false;
  if (source.path.drive != target.path.drive) {
    error = ErrNotSameDevice;
    return false;
  }
  if (source.path.device != DosDevice::None || target.path.device != DosDevice::None || source.directory ||
      target.exists || source.outside || target.outside) {
    error = ErrAccessDenied;  // devices and directories are not renamed, nor is a file replaced
    return false;
  }
  // Both are saved: a restart brings the source back and removes the target, whose absence is
  // recorded.
  holdBack(source.host);
  holdBack(target.host);
  if (::rename(source.host.c_str(), target.host.c_str()) != 0) {
    error = ErrAccessDenied;
    return false;
  }
  return true;
}

bool DosFiles::writeBehind() const { return s_.board.desc().disk.writeBehind; }

void DosFiles::holdBack(const std::string& host) {
  // Only the first change since the last commit or write-back is saved, so the oldest disk state
  // is kept.
  if (!writeBehind() || unwritten_.count(host)) return;
  OnDisk disk{false, ""};
  int fd = ::open(host.c_str(), O_RDONLY);
  if (fd >= 0) {
    disk.exists = true;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) disk.bytes.append(buf, size_t(n));
    ::close(fd);
  }
  unwritten_[host] = std::move(disk);
}

bool DosFiles::commit(uint16_t handle, uint16_t& error) {
  if (handle < Handles && handles_[handle].device != DosDevice::None) return true;  // a device holds nothing back
  Open* open = openFile(handle, Access::Any, error);
  if (!open) return false;
  // Keyed by host path, so this releases the file for every handle on it.
  unwritten_.erase(open->host);
  return true;
}

void DosFiles::writeBack() { unwritten_.clear(); }

void DosFiles::loseUnwritten() {
  // A file that was absent on disk is deleted; the others get their saved bytes back. A file that
  // cannot be opened is left as it is.
  for (const auto& [host, disk] : unwritten_) {
    if (!disk.exists) {
      ::unlink(host.c_str());
      continue;
    }
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) continue;
    for (size_t at = 0; at < disk.bytes.size();) {
      ssize_t n = ::write(fd, disk.bytes.data() + at, disk.bytes.size() - at);
      if (n <= 0) break;
      at += size_t(n);
    }
    ::close(fd);
  }
  unwritten_.clear();
}

bool DosFiles::seek(uint16_t handle, uint8_t from, int32_t offset, uint32_t& position, uint16_t& error) {
  // Seeking on a device always gives position 0.
  if (handle < Handles && handles_[handle].device != DosDevice::None) {
    position = 0;
    return true;
  }
  Open* open = openFile(handle, Access::Any, error);
  if (!open) return false;
  Open& o = *open;
  // from 0 counts from the start, 1 from the current position, 2 from the end; anything else is
  // invalid.
  int64_t base = from == 0 ? 0 : from == 1 ? int64_t(o.position) : from == 2 ? int64_t(sizeOf(o.fd)) : -1;
  if (base < 0) {
    error = 1;  // invalid function
    return false;
  }
  int64_t p = base + offset;
  // Only a position before the start fails; one past the end is kept, and a later write there
  // grows the file.
  if (p < 0) {
    error = ErrSeek;
    return false;
  }
  o.position = uint32_t(p);
  position = o.position;
  return true;
}

}  // namespace pcsim
