// DOS file handles over the drive folder, with the faults a board file can
// ask for: a full disk (writes store fewer bytes), a read that fails at a
// file offset, read-only files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/pcsim/session.h"

namespace pcsim {

constexpr uint16_t kErrFileNotFound = 2;
constexpr uint16_t kErrPathNotFound = 3;
constexpr uint16_t kErrTooManyFiles = 4;
constexpr uint16_t kErrAccessDenied = 5;
constexpr uint16_t kErrBadHandle = 6;
constexpr uint16_t kErrBadAccessMode = 0x0C;
constexpr uint16_t kErrWriteFault = 0x1D;
constexpr uint16_t kErrReadFault = 0x1E;
constexpr uint16_t kErrSeek = 0x19;

class DosFiles {
 public:
  static constexpr int kHandles = 20;  // the PSP's handle table
  explicit DosFiles(Session& session);
  ~DosFiles();

  // Each returns true, or false with a DOS error code in error.
  bool create(const std::string& path, uint16_t& handle, uint16_t& error);
  bool open(const std::string& path, uint8_t mode, uint16_t& handle, uint16_t& error);
  bool close(uint16_t handle, uint16_t& error);
  bool read(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error);
  bool write(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error);
  bool remove(const std::string& path, uint16_t& error);
  bool seek(uint16_t handle, uint8_t from, int32_t offset, uint32_t& position, uint16_t& error);

 private:
  struct Open {
    int fd;
    bool canRead, canWrite;
    uint32_t position;
  };
  enum Device : uint8_t { None, Stdin, Stdout, Stderr, Aux, Prn };
  bool readOnly(const std::string& dosPath, const std::string& hostPath, bool exists) const;
  int freeHandle() const;
  // Opens the host file with flags on a free handle.
  bool attach(const std::string& host, int flags, bool canRead, bool canWrite, uint16_t& handle, uint16_t& error);
  std::optional<Open>* file(uint16_t handle);
  // The open file behind handle, or null with the DOS error set: invalid
  // handle, or access denied when it was not opened for that direction.
  enum class Access : uint8_t { Any, Read, Write };
  Open* openFile(uint16_t handle, Access access, uint16_t& error);

  Session& s_;
  Device devices_[kHandles] = {Stdin, Stdout, Stderr, Aux, Prn};
  std::vector<std::optional<Open>> files_ = std::vector<std::optional<Open>>(kHandles);
  std::optional<uint64_t> free_;  // bytes left on the drive, when the board limits them
};

}  // namespace pcsim
