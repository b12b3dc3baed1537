// Flat physical memory on the host: served by the attached simulated board
// (the board's implementation of platform.h, sim/platform/hardware.cpp),
// with FS's limit and the A20 gate as its processor model has them.
#pragma once

#include <stdint.h>

namespace plat {

uint8_t flatRead8(uint32_t address);
uint16_t flatRead16(uint32_t address);
uint32_t flatRead32(uint32_t address);
void flatWrite8(uint32_t address, uint8_t value);
void flatWrite16(uint32_t address, uint16_t value);
void flatWrite32(uint32_t address, uint32_t value);

}  // namespace plat
