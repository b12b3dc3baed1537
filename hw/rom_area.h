// The firmware's area below 1 MB, E0000h-FFFFFh, where the firmware
// information record and the ACPI root pointer are searched for.
#pragma once

#include <stdint.h>

const uint32_t RomAreaStart = 0xE0000;
const uint32_t RomAreaLength = 0x20000;  // up to and including FFFFFh
