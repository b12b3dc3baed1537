// The copy of the programs' screen output on the console port (the INT 10h
// service is serveVideo, int_frame.h).
#pragma once

#include <stdint.h>

// The video BIOS's own INT 10h entry (offset, then segment), taken from the
// vector table before the loader installs its copy; the loader's own calls
// go there directly.
extern "C" uint16_t videoBios[2];

namespace console {

// Mode 3 set again: an empty 80x25 screen for the next program, and a new
// line on the console port.
void clearScreen();

}  // namespace console
