// DOS file handles over the drive folders and the character devices, with
// the faults a board file can ask for: a full disk (writes store fewer
// bytes), a read that fails at a file offset, read-only files, and a disk
// cache that moves data through the BIOS block move and so leaves the data
// segments with 64 KB limits after every file read and write.
//
// A write-behind cache ([disk] write_behind) is kept as what the disk still
// holds: the host files always show the cache's view (what DOS reads), and
// each file changed since the last write-back keeps the disk's own bytes
// (or its absence) aside. A commit or a write-back lets them go; a warm
// restart puts them back, so the drive folder holds what reached the disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/pcsim/dos_devices.h"
#include "sim/pcsim/disk_transfers.h"
#include "sim/pcsim/dos_drives.h"
#include "sim/pcsim/session.h"

namespace pcsim {

const uint16_t ErrTooManyFiles = 4;
const uint16_t ErrAccessDenied = 5;
const uint16_t ErrBadHandle = 6;
const uint16_t ErrBadAccessMode = 0x0C;
const uint16_t ErrWriteFault = 0x1D;
const uint16_t ErrReadFault = 0x1E;
const uint16_t ErrSeek = 0x19;
const uint16_t ErrNotSameDevice = 0x11;

class DosFiles {
 public:
  static constexpr int Handles = 20;  // the PSP's handle table
  DosFiles(Session& session, const DosDrives& drives, DosDevices& devices, DosCritical& critical);
  ~DosFiles();

  // Each returns true, or false with a DOS error code in error.
  bool create(const std::string& path, uint16_t& handle, uint16_t& error);
  bool open(const std::string& path, uint8_t mode, uint16_t& handle, uint16_t& error);
  bool close(uint16_t handle, uint16_t& error);
  bool read(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error);
  bool write(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error);
  // bytes as if from the physical address linear (a text of DOS's own: 0).
  bool writeBytes(uint16_t handle, const std::string& bytes, uint16_t& done, uint16_t& error, uint32_t linear = 0);
  bool remove(const std::string& path, uint16_t& error);
  // MD and RD: one folder, its parent present; RD only an empty one.
  bool makeFolder(const std::string& path, uint16_t& error);
  bool removeFolder(const std::string& path, uint16_t& error);
  // DOS renames within the drive and never replaces: an existing target is
  // access denied.
  bool rename(const std::string& from, const std::string& to, uint16_t& error);
  bool seek(uint16_t handle, uint8_t from, int32_t offset, uint32_t& position, uint16_t& error);

  // Standard output redirected as the command interpreter's ">" does it:
  // the path created (or the device opened) and put on handle 1.
  bool redirectStdout(const std::string& path, uint16_t& error);

  // AH=45h: a second handle on the same open file (one file position).
  bool duplicate(uint16_t handle, uint16_t& copy, uint16_t& error);
  // AH=46h: target closed if open, then made a second handle on handle's file.
  bool forceDuplicate(uint16_t handle, uint16_t target, uint16_t& error);
  // AX=4400h: the device information word. A device: bit 7, with bit 0
  // (console input) and 1 (console output) for CON, bit 2 for NUL, bit 3
  // for CLOCK$, bit 6 (no end of input); a file: its drive (0 for A:).
  bool deviceInfo(uint16_t handle, uint16_t& info, uint16_t& error);

  // AH=68h: the file's data and directory entry reach the disk.
  bool commit(uint16_t handle, uint16_t& error);
  // AH=0Dh, or the cache's own write-back: everything reaches the disk.
  void writeBack();
  // A warm restart: what the cache still held is lost.
  void loseUnwritten();
  bool writeBehind() const;

 private:
  struct Open {
    int fd;
    bool canRead, canWrite;
    bool faulty;  // on the drive that the board's [disk] faults describe
    uint32_t position;
    char drive;
    std::string host;
    SectorBuffer buffer;  // the kernel's sector buffer, for the disk transfers counted
    ~Open();
  };
  // A handle of the PSP's table; duplicated handles share one open file
  // (DOS's system file table entry), closed with the last of them.
  struct Handle {
    DosDevice device = DosDevice::None;  // a device, or None
    ConRoute route = ConRoute::Screen;   // for CON
    std::shared_ptr<Open> file;
    bool used() const { return device != DosDevice::None || file != nullptr; }
  };
  bool readOnly(const Resolved& r) const;
  int freeHandle() const;
  bool attach(const Resolved& r, int flags, bool canRead, bool canWrite, uint16_t& handle, uint16_t& error);
  bool attachDevice(DosDevice device, uint16_t& handle, uint16_t& error);
  // The open file behind handle, or null with the DOS error set: invalid
  // handle, or access denied when it was not opened for that direction.
  enum class Access : uint8_t { Any, Read, Write };
  Open* openFile(uint16_t handle, Access access, uint16_t& error);
  // A disk cache's BIOS block move leaves DS, ES, FS and GS at 64 KB.
  void afterDiskTransfer();
  // Before a change that a write-behind cache holds: the disk's state of
  // the host file, kept aside unless it already is.
  void holdBack(const std::string& host);
  struct OnDisk {
    bool exists;
    std::string bytes;
  };

  Session& s_;
  const DosDrives& drives_;
  DosDevices& devices_;
  DosCritical& critical_;
  std::vector<Handle> handles_ = std::vector<Handle>(Handles);
  std::optional<uint64_t> free_;  // bytes left on the drive, when the board limits them
  std::map<std::string, OnDisk> unwritten_;  // host path -> what the disk holds under the cache
};

}  // namespace pcsim
