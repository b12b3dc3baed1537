// The x86 core (Unicorn, 16-bit real mode) over the board: the board's
// memory mapped in, ports and CPUID and MSRs served by the board, INT
// instructions handed to the DOS and BIOS services, and the checks that make
// a run end as a harness error (an instruction a 386 lacks, a CPU exception,
// an access beyond a segment's limit, the instruction limit).
//
// Unicorn does not enforce segment limits, so FS's cached base and limit are
// kept by the board's processor model (sim/cpu.h), the one the host's
// platform uses too: the emulator hands it every load of FS (from the
// descriptor in the table that GDTR names when CR0.PE is set at that
// moment), and checks every operand with a 32-bit address or an FS override
// against its segment's limit there before the instruction runs.
//
// The A20 line: while it is off, memory from 1 MB up is one device region
// whose accesses go through the processor model's A20 policy (address bit 20
// dropped, as on a PC, each such access counted); while it is on, the
// board's memory is mapped as it is. The core stops at the first
// instruction after the line changed, and the upper view is mapped again.
//
// Hardware interrupts: before each instruction the timer (clocked by the
// program's instruction count) may raise IRQ0 and
// the interrupt controller may present a request; with IF set the core
// stops, the interrupt is taken through the real-mode vector table and the
// run goes on in the handler. With CR0.PE set as well the run ends (a PC
// would take the real-mode table for an IDT). Instructions of the BIOS's
// handlers (BiosCodeBase..BiosCodeEnd) are counted apart from the
// program's own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "sim/pcsim/bios.h"
#include "sim/pcsim/decoder.h"
#include "sim/pcsim/session.h"

namespace pcsim {

struct StartState {
  uint16_t cs, ip, ss, sp, ds, es;
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
};

class Emulator {
 public:
  // again: the INT runs once more for a service call that waited (a key,
  // a handler of the program's).
  using InterruptHandler = std::function<void(uint8_t vector, bool again)>;

  explicit Emulator(Session& session);
  ~Emulator();
  bool ok() const { return ok_; }

  // Software interrupts (INT n) go here; CPU exceptions end the run.
  void setInterruptHandler(InterruptHandler h) { interrupt_ = std::move(h); }

  // Runs until the program exits, restarts the machine or fails.
  void run(const StartState& start);

  // "1234:0056 (12396h): bswap eax" for the current instruction.
  std::string where();

 private:
  static void onCode(uc_engine* uc, uint64_t address, uint32_t size, void* self);
  static void onInterrupt(uc_engine* uc, uint32_t vector, void* self);
  static uint32_t onIn(uc_engine* uc, uint32_t port, int size, void* self);
  static void onOut(uc_engine* uc, uint32_t port, int size, uint32_t value, void* self);
  static int onCpuid(uc_engine* uc, void* self);
  static bool onWriteProtected(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value, void* self);
  static uint64_t onDeviceRead(uc_engine* uc, uint64_t offset, unsigned size, void* device);
  static void onDeviceWrite(uc_engine* uc, uint64_t offset, unsigned size, uint64_t value, void* device);
  static uint64_t onAbsentRead(uc_engine* uc, uint64_t offset, unsigned size, void* self);
  static void onAbsentWrite(uc_engine* uc, uint64_t offset, unsigned size, uint64_t value, void* self);
  static uint64_t onWrappedRead(uc_engine* uc, uint64_t offset, unsigned size, void* self);
  static void onWrappedWrite(uc_engine* uc, uint64_t offset, unsigned size, uint64_t value, void* self);

  void mapMemory();
  // Maps 1 MB and up as the A20 line has it now.
  void mapUpperMemory();
  const Insn& decodeAt(uint32_t linear);
  void updateFsCache();
  void serveMsr(const Insn& insn);
  void finishMsr();
  void checkOperands(const Insn& insn);
  uint32_t currentLinear() const;
  void deliverInterrupt();
  void resumeAt(uint32_t linear);
  bool take(const Session::Event& event);
  void runAgainAt(uint32_t linear);

  Session& s_;
  uc_engine* uc_ = nullptr;
  bool ok_ = false;
  Decoder decoder_;
  InterruptHandler interrupt_;
  bool fsLoadPending_ = false;
  struct MsrFixup {
    bool read;
    uint32_t eax, edx, ecx;
  };
  std::optional<MsrFixup> msrFixup_;
  uint32_t currentInsn_ = 0;  // linear address of the instruction being executed
  bool shadow_ = false;        // the last instruction holds interrupts back for one more
  bool interruptDue_ = false;  // the core stopped to take an interrupt
  static constexpr uint64_t NoAddress = ~0ull;
  static constexpr uint64_t OneMegabyte = 0x100000;  // where the A20 line starts to matter
  static constexpr uint64_t Top = 0x100000000ull;    // 4 GB
  static constexpr uint32_t Cr0Pe = 0x1;             // CR0.PE: protected mode
  static constexpr uint32_t FlagIf = 0x0200;         // EFLAGS.IF
  static constexpr uint32_t FlagTf = 0x0100;         // EFLAGS.TF
  uint64_t redoAt_ = NoAddress;   // an INT that runs again: its instruction is not counted twice
  uint64_t againAt_ = NoAddress;  // ... and its handler is told
  struct RomWrite {
    uint32_t address;
    std::vector<uint8_t> old;
  };
  std::vector<RomWrite> romWrites_;
  struct Range {
    uint64_t base, size;
  };
  std::vector<Range> upper_;  // what is mapped from 1 MB up
  bool upperA20_ = false;     // the A20 line that mapping shows
  bool a20Changed_ = false;   // the core stopped to map it again
};

}  // namespace pcsim
