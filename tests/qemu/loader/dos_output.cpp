// Writes to DOS's character devices. The standard output goes to the screen,
// as CON does (the video BIOS's teletype), and to the host: the last
// command's to the standard-output port, a helper's to the log. The
// standard error goes to the screen and the console port; AUX and PRN take
// the bytes and keep nothing.
#include "bios.h"
#include "channels.h"
#include "dos_files.h"
#include "program.h"
#include "real_mode.h"

namespace dosfiles {

namespace {

void teletype(char c) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x0E;  // video: teletype AL on the active page
  r.al = static_cast<uint8_t>(c);
  biosCall(0x10, &r);
}

}  // namespace

void writeDevice(Device device, uint32_t linear, uint16_t count) {
  if (device != Stdout && device != Stdin && device != Stderr) return;
  uint16_t port = device == Stderr ? channel::ConsolePort : program::last() ? channel::StdoutPort : channel::LogPort;
  for (uint16_t i = 0; i < count; ++i) {
    char c = static_cast<char>(far::read8(linear + i));
    teletype(c);
    if (port != channel::LogPort || c != '\r') channel::put(port, c);  // the log has Unix lines
  }
}

}  // namespace dosfiles
