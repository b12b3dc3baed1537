// The board's implementation of platform.h: the processor and firmware
// primitives, for code built for the host (pennaro-host, the driver and unit
// tests), act on a simulated board (sim/board.h) that a test or tool attaches
// first. Files and the console come from the host platform
// (platform/host/host.h).
//
//   sim::Board board(desc);
//   plat::host::attachBoard(&board);
//   ... core code runs: ports, flat memory, MSRs, CPUID, SMIs reach board ...
//   plat::host::attachBoard(nullptr);
//
// Without a board, memory and ports read all bits set and writes vanish.
//
// The processor is the board's processor model (sim/cpu.h), the one pcsim's
// emulator uses too:
// - FS starts with the real-mode limit FFFFh. plat::enterBigRealMode reads
//   the descriptor-table image it is given, resolves the table's base (a
//   linear address, see below) and loads the descriptor at selector 10h as
//   the processor does (a fault raises CpuFault: #GP or #NP), then FS with
//   0 in real mode; only then do plat::flatRead*/flatWrite* reach beyond
//   FFFFh. The flat segment must be writable data. An access beyond the
//   limit raises CpuFault (#GP), as does RDMSR/WRMSR of a register the board
//   lacks, and the descriptor-table load under a V86 monitor
//   (setProtectedMode(true)). A test that wants flat memory without running
//   the switch sets board.cpu().fsLimit = 0xFFFFFFFF itself.
// - Flat accesses follow the processor's A20 policy: while the board's A20
//   line is off, address bit 20 does not reach the bus.
// - The interrupt flag lives in board.cpu().interruptsEnabled.
//
// Linear addresses of host objects (plat::linearAddress): the program's
// objects live in host memory, yet the firmware must find them by a linear
// address below 1 MB. The host therefore shows them through windows in
// conventional memory: HostWindows windows of HostWindowSize bytes from
// HostWindowBase. plat::linearAddress(p) answers an address in the window
// that already shows p (when p lies in its first HostWindowReach bytes) or
// opens a new window starting at p, the oldest being reused when all are
// taken. The board reads and writes those addresses straight through to the
// host objects, so the SMI handler finds the block, name, GUID and data.
// Consequently: an object handed over must be shorter than HostWindowSize -
// HostWindowReach bytes past its own linear address, and physical
// 80000h..9FFFFh is reserved for the windows on the host.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace sim {
class Board;
}

namespace plat::host {

void attachBoard(sim::Board* board);  // null detaches; the windows are closed either way
sim::Board* attachedBoard();

// Makes plat::protectedMode() report a V86 monitor (true) or real mode.
void setProtectedMode(bool v86);

// A processor exception that a real machine would raise at this point.
struct CpuFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const uint32_t HostWindowBase = 0x80000;  // physical 512 KB
const uint32_t HostWindowSize = 0x2000;   // 8 KB each
const uint32_t HostWindows = 16;          // up to A0000h
const uint32_t HostWindowReach = 0x1000;  // objects within 4 KB of a window's start share it

void clearHostWindows();
// The host byte shown at a linear address, or null outside every window.
uint8_t* hostWindowByte(uint32_t linear);

}  // namespace plat::host
