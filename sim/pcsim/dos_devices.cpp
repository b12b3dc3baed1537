// Character devices without their hardware.
#include "sim/pcsim/dos_devices.h"


namespace pcsim {

namespace {
const uint8_t EnterChar = 0x0D;
const uint32_t TickCount = 0x46C;  // BIOS data area: timer ticks since midnight
const uint32_t DaysTo20160309 = 13217;  // the board's clock date (CMOS) counted from 1980-01-01
const double TicksPerSecond = 1193182.0 / 65536.0;

bool isPrinter(DosDevice d) { return d == DosDevice::Prn || d == DosDevice::Lpt1 || d == DosDevice::Lpt2 || d == DosDevice::Lpt3; }
}  // namespace

DosDevices::DosDevices(Session& s, Bios& bios, DosCritical& critical) : s_(s), bios_(bios), critical_(critical) {}

// The device is not a disk, so the drive in AL is 0. Ignore returns true and the caller counts the
// bytes as transferred. Fail sets error 53h. Abort, or an answer still awaited, returns false and
// leaves error as it was.
bool DosDevices::criticalError(const std::string& what, bool write, uint16_t& error) {
  const uint8_t NotADisk = 0x80, Allowed = 0x38;  // AH: a character device; Ignore, Retry and Fail allowed
  const uint8_t WriteFault = 0x0A, ReadFault = 0x0B;
  CriticalAnswer a = critical_.raise(CriticalError{what, uint8_t(NotADisk | Allowed | (write ? 1 : 0)), 0,
                                                   write ? WriteFault : ReadFault});
  if (a == CriticalAnswer::Ignore) return true;
  if (a == CriticalAnswer::Fail) error = ErrFailOnInt24;
  return false;
}

// done starts at 0, so a write that fails, or whose call waits for an answer, reports nothing
// written.
bool DosDevices::write(DosDevice device, ConRoute route, const std::string& bytes, uint16_t& done, uint16_t& error) {
  done = 0;
  switch (device) {
    case DosDevice::Con:
      if (route == ConRoute::Stdout) s_.writeStdout(bytes);
      else if (route == ConRoute::Stderr) s_.writeStderr(bytes);
      else bios_.teletypeText(bytes);
      break;
    case DosDevice::Nul:
    case DosDevice::Clock:
    case DosDevice::Driver:  // a driver's device takes the bytes, whatever it makes of them
      break;
    default:
      // An empty write to a port raises no critical error and reports 0 bytes.
      if (bytes.empty()) break;
      if (!criticalError(std::string("Write fault error writing device ") + deviceName(device), true, error)) return false;
  }
  // Reached as well after Ignore, so every byte counts as written though none went anywhere.
  done = uint16_t(bytes.size());
  return true;
}

// Keys are taken until Enter and echoed; a backspace erases on screen and is not stored (nothing
// happens on an empty line). typing_ lives in the object, so keys typed before a call waited are
// still there when the call runs again.
bool DosDevices::readConLine() {
  for (;;) {
    std::optional<uint16_t> key = s_.key(true, "reading CON");
    if (!key) return false;  // the call runs again once the key is there, or the run ended
    char c = char(uint8_t(*key));
    if (uint8_t(c) == EnterChar) break;
    if (c == '\b') {
      if (!typing_.empty()) {
        typing_.pop_back();
        bios_.teletypeText("\b \b");
      }
      continue;
    }
    typing_ += c;
    bios_.teletypeText(std::string(1, c));
  }
  bios_.teletypeText("\r\n");
  // Typing "AB" then Enter gives "AB\r\n"; a 3-byte read takes "AB\r" and the next read gets "\n"
  // without waiting for a key.
  conLine_ = typing_ + "\r\n";
  typing_.clear();
  return true;
}

bool DosDevices::read(DosDevice device, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error) {
  done = 0;
  std::string bytes;
  switch (device) {
    case DosDevice::Con:
      // A zero count returns before any key is wanted.
      if (count == 0) return true;
      if (conLine_.empty() && !readConLine()) return false;
      bytes = conLine_.substr(0, count);
      conLine_.erase(0, bytes.size());
      break;
    case DosDevice::Clock: {
      // The tick count is 32 bits in two words, low word first.
      uint32_t ticks = uint32_t(s_.read16(TickCount)) | uint32_t(s_.read16(TickCount + 2)) << 16;
      // For example, 1092 ticks make 5997 hundredths: 59 seconds and 97 hundredths, 0 minutes.
      uint32_t hundredths = uint32_t(double(ticks) * 100.0 / TicksPerSecond);
      uint32_t seconds = hundredths / 100;
      uint8_t record[6] = {uint8_t(DaysTo20160309), uint8_t(DaysTo20160309 >> 8), uint8_t(seconds / 60 % 60),
                           uint8_t(seconds / 3600), uint8_t(hundredths % 100), uint8_t(seconds % 60)};
      // A count under 6 copies only the first count bytes of the record.
      bytes.assign(reinterpret_cast<const char*>(record), count < 6 ? count : 6);
      break;
    }
    case DosDevice::Nul:
    case DosDevice::Driver:
      break;
    default:
      // A printer, or a zero count on any port, reads 0 bytes; AUX and COMn raise the critical
      // error.
      if (isPrinter(device) || count == 0) break;  // a printer has nothing to give
      if (!criticalError(std::string("Read fault error reading device ") + deviceName(device), false, error)) return false;
  }
  for (size_t i = 0; i < bytes.size(); ++i) s_.write8(uint32_t(linear + i), uint8_t(bytes[i]));
  done = uint16_t(bytes.size());
  return true;
}

}  // namespace pcsim
