// Character devices without their hardware.
#include "sim/pcsim/dos_devices.h"

#include <cctype>

namespace pcsim {

namespace {
const uint8_t EnterChar = 0x0D;
const uint32_t TickCount = 0x46C;  // BIOS data area: timer ticks since midnight
const uint32_t DaysTo20160309 = 13217;  // the board's clock date (CMOS) counted from 1980-01-01
const double TicksPerSecond = 1193182.0 / 65536.0;

bool isPrinter(DosDevice d) { return d == DosDevice::Prn || d == DosDevice::Lpt1 || d == DosDevice::Lpt2 || d == DosDevice::Lpt3; }
}  // namespace

DosDevices::DosDevices(Session& s, Bios& bios) : s_(s), bios_(bios) {}

// COMMAND.COM's own handler of INT 24h asks the user; the program installs
// none of its own.
bool DosDevices::criticalError(const std::string& what, uint16_t& error) {
  for (;;) {
    if (!prompted_) bios_.teletypeText("\r\n" + what + "\r\nAbort, Retry, Ignore, Fail?");
    prompted_ = true;
    std::optional<uint16_t> key = s_.key(true, "the critical-error prompt (" + what + ")");
    if (!key) return false;  // the call runs again once the key is there, or the run ended
    prompted_ = false;
    char answer = char(std::toupper(uint8_t(*key)));
    bios_.teletypeText(std::string(1, char(uint8_t(*key))) + "\r\n");
    switch (answer) {
      case 'A':  // the program ends: termination type 2 (critical error), code 0
        s_.exit(0);
        return false;
      case 'I':
        return true;
      case 'F':
        error = ErrFailOnInt24;
        return false;
      default:  // Retry (the port still does not answer) or a key DOS does not take: asked again
        continue;
    }
  }
}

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
      if (bytes.empty()) break;
      if (!criticalError(std::string("Write fault error writing device ") + deviceName(device), error)) return false;
  }
  done = uint16_t(bytes.size());
  return true;
}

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
  conLine_ = typing_ + "\r\n";
  typing_.clear();
  return true;
}

bool DosDevices::read(DosDevice device, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error) {
  done = 0;
  std::string bytes;
  switch (device) {
    case DosDevice::Con:
      if (count == 0) return true;
      if (conLine_.empty() && !readConLine()) return false;
      bytes = conLine_.substr(0, count);
      conLine_.erase(0, bytes.size());
      break;
    case DosDevice::Clock: {
      uint32_t ticks = uint32_t(s_.read16(TickCount)) | uint32_t(s_.read16(TickCount + 2)) << 16;
      uint32_t hundredths = uint32_t(double(ticks) * 100.0 / TicksPerSecond);
      uint32_t seconds = hundredths / 100;
      uint8_t record[6] = {uint8_t(DaysTo20160309), uint8_t(DaysTo20160309 >> 8), uint8_t(seconds / 60 % 60),
                           uint8_t(seconds / 3600), uint8_t(hundredths % 100), uint8_t(seconds % 60)};
      bytes.assign(reinterpret_cast<const char*>(record), count < 6 ? count : 6);
      break;
    }
    case DosDevice::Nul:
    case DosDevice::Driver:
      break;
    default:
      if (isPrinter(device) || count == 0) break;  // a printer has nothing to give
      if (!criticalError(std::string("Read fault error reading device ") + deviceName(device), error)) return false;
  }
  for (size_t i = 0; i < bytes.size(); ++i) s_.write8(uint32_t(linear + i), uint8_t(bytes[i]));
  done = uint16_t(bytes.size());
  return true;
}

}  // namespace pcsim
