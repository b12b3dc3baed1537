// The BIOS services the loader uses, through one register image.
#pragma once

#include <stdint.h>

#include "intcall.h"  // dos::BiosRegs, dos::initRegs

// INT vector (10h, 13h, 15h or 16h) with *regs loaded; *regs receives what
// the service returned. Any other vector returns with the carry set.
extern "C" void biosCall(uint8_t vector, dos::BiosRegs* regs);

