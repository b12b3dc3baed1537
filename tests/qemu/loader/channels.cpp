// The loader's ports to the host: one OUT per byte, the log through the DOS
// runtime's formatter.
#include "channels.h"

#include <stdarg.h>

#include "format.h"     // rt::formatv, rt::Sink
#include "real_mode.h"  // halt
#include "x86.h"        // outb

namespace channel {

namespace {

struct PortSink : rt::Sink {
  uint16_t port;
  explicit PortSink(uint16_t p) : rt::Sink{&PortSink::take}, port(p) {}
  static void take(rt::Sink& self, char c) { channel::put(static_cast<PortSink&>(self).port, c); }
};

}  // namespace

void put(uint16_t port, char c) { x86::outb(port, static_cast<uint8_t>(c)); }

void write(uint16_t port, const char* text) {
  for (; *text != 0; ++text) put(port, *text);
}

void vlog(const char* format, va_list args) {
  PortSink sink(LogPort);
  rt::formatv(sink, format, args);
  put(LogPort, '\n');
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlog(format, args);
  va_end(args);
}

void exitMachine(uint8_t value) {
  x86::outb(ExitPort, value);
  far::halt();
}

}  // namespace channel
