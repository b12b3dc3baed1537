// What the loader tells the host, through ports that QEMU writes to files:
// the standard output of the program whose results count, the text that
// programs put on the screen through the video BIOS, and the loader's own
// log. The run ends through QEMU's debug-exit device.
#pragma once

#include <stdarg.h>
#include <stdint.h>

namespace channel {

const uint16_t StdoutPort = 0xE9;   // QEMU's debug console
const uint16_t ConsolePort = 0xEA;  // a second debug console
const uint16_t LogPort = 0xEB;      // a third
const uint16_t ExitPort = 0xF4;     // isa-debug-exit: QEMU ends with status value * 2 + 1

void put(uint16_t port, char c);
void write(uint16_t port, const char* text);
// A line on the log, formatted as printf does; the line end is added.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vlog(const char* format, va_list args);

// Ends the machine: `value` through the debug-exit device (a machine
// without one halts).
[[noreturn]] void exitMachine(uint8_t value);

}  // namespace channel
