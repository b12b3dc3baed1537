// The board: construction from its description, the wiring of its devices'
// lines, and the BIOS keyboard buffer.
#include "sim/board.h"

#include <stdexcept>

namespace sim {

namespace {
const uint16_t AmdVendor = 0x1022;
const uint16_t Family10hHostBridge = 0x1200;  // device 18h function 0; functions 1..4 follow
const uint8_t NorthbridgeDevice = 0x18;
const uint64_t NbCfgDefault = 0x0000000000000010;  // bits as a family 10h BIOS leaves them
const size_t KeyBufferSize = 15;                  // 16 slots, one always free
}  // namespace

// Members with initializers, the devices among them, are built before the body runs, so build()
// can already place bytes and add PCI functions; wire() connects the lines afterwards.
Board::Board(const BoardSpec& desc)
    : spec_(desc), cpu_(desc.cpu) {
  build();
  wire();
}

// The lines between the devices.
void Board::wire() {
  // Each handler forwards the level of a device's output to a PIC input, so IRQ0 follows the timer
  // and IRQ1 the keyboard controller.
  pit_.out0().connect([this](bool level) { pic_.input(IrqTimer, level); });
  kbc_.irq().connect([this](bool level) { pic_.input(IrqKeyboard, level); });
  // Both A20 sources ignore the level they are passed and recompute the line from all three gates.
  kbc_.a20Line().connect([this](bool) { updateA20(); });
  systemControl_.a20Line().connect([this](bool) { updateA20(); });
  // The PCI host calls this to learn whether extended decoding is on; each call reads the current
  // MSR.
  pci_.setExtendedDecode([this] { return extendedConfigEnabled(); });
}

// The chipset ORs the gates: any of them holds the line on.
void Board::updateA20() {
  a20_ = kbc_.a20Line().level() || systemControl_.a20Line().level() || biosA20_;
}

void Board::build() {
  // Goes through memory() rather than write8, so the A20 policy does not apply here.
  for (uint32_t i = 0; i < TextSize; i += 2) memory().write8(TextBase + i, ' ');  // blank, between the attributes
  if (spec_.extendedMemory) extended_.emplace(memoryBus_, ExtendedBase, spec_.extendedMemory);

  NvramState state;
  // A load failure throws with the reason, which also stays in loadError_.
  if (!spec_.nvramFile.empty() && !loadNvram(spec_.nvramFile, state, loadError_))
    throw std::invalid_argument(loadError_);
  for (const Variable& v : state.variables) variables_.set(v);

  if (spec_.firmware) {
    const FirmwareSpec& f = *spec_.firmware;
    if (f.recordAddress < RomBase || f.recordAddress > RomBase + RomSize - sizeof(FirmwareRecord))
      throw std::invalid_argument("firmware record address outside E0000h..FFFC0h");
    FirmwareRecord record;
    std::string error;
    // The record is built even when a flashed one replaces it, so a bad description still throws.
    if (!buildFirmwareRecord(f, record, error)) throw std::invalid_argument(error);
    if (state.firmwareRecord) {
      placeBytes(f.recordAddress, *state.firmwareRecord);  // flashed by an earlier update
    } else {
      placeBytes(f.recordAddress, &record, sizeof record);
    }
    recordAddress_ = f.recordAddress;
  }

  if (spec_.acpi) {
    const AcpiSpec& a = *spec_.acpi;
    // The upper bound allows room for a 36-byte root pointer whatever the revision.
    if (a.rsdpAddress % 16 || a.rsdpAddress < RomBase || a.rsdpAddress > RomBase + RomSize - 36)
      throw std::invalid_argument("RSDP address not on a 16-byte boundary in E0000h..FFFFFh");
    AcpiLayout l = acpiLayout(a);
    // Each table holds the next one's address: the root pointer names the RSDT, the RSDT the FADT,
    // and the FADT the FACS and DSDT.
    placeBytes(l.rsdp, makeRsdp(l.rsdt, a.rsdpRevision));
    placeBytes(l.rsdt, makeRsdt({l.fadt}));
    placeBytes(l.fadt, makeFadt(l.facs, l.dsdt, a.smiCmd));
    placeBytes(l.facs, makeFacs());
    placeBytes(l.dsdt, makeDsdt());
  }

  for (const PciDeviceSpec& d : spec_.pciDevices) pci_.add(d);
  if (cpu_.isAmdFamily10h()) {
    for (uint8_t fn = 0; fn <= 4; ++fn) {
      // Functions the description already gives are kept as they are.
      if (pci_.function(0, NorthbridgeDevice, fn)) continue;
      PciDeviceSpec d;
      d.bus = 0;
      d.device = NorthbridgeDevice;
      d.function = fn;
      d.vendor = AmdVendor;
      // Function 3, for example, gets device ID 1203h.
      d.deviceId = uint16_t(Family10hHostBridge + fn);
      d.classCode = 0x060000;                // host bridge
      d.headerType = fn == 0 ? 0x80 : 0x00;  // multi-function
      pci_.add(d);
    }
    // The Cpu is rebuilt from its own description plus NB_CFG, because the MSR is added through
    // CpuSpec.
    if (!cpu_.hasMsr(MsrNbCfg)) {
      CpuSpec c = cpu_.desc();
      c.msrs[MsrNbCfg] = NbCfgDefault;
      cpu_ = Cpu(c);
    }
  }

  // Raw regions come last, so they overwrite any generated record or table at the same addresses.
  for (const RawRegion& r : spec_.memory) placeBytes(r.address, r.bytes);
  if (spec_.acpi) smiCmd_ = spec_.acpi->smiCmd;
  else smiCmd_ = findSmiPortInTables();
  // When another device already holds that port, no SmiPort is created.
  if (smiCmd_ && !io_.claimed(*smiCmd_))
    smiPort_.emplace(io_, *smiCmd_, [this](uint16_t port, uint8_t command) {
      variableService_.handle(port, command, smiRegisters_);
    });
}

// ---- Memory.

// The processor's accesses: its A20 policy applies.
uint8_t Board::read8(uint32_t a) { return memoryBus_.read8(Cpu::onBus(a, a20())); }
void Board::write8(uint32_t a, uint8_t v) { memoryBus_.write8(Cpu::onBus(a, a20()), v); }
// Each byte is mapped on its own: with A20 off, a word read at FFFFFh takes its high byte from
// address 0.
uint16_t Board::read16(uint32_t a) { return uint16_t(read8(a) | read8(a + 1) << 8); }
uint32_t Board::read32(uint32_t a) { return uint32_t(read16(a)) | uint32_t(read16(a + 2)) << 16; }
void Board::write16(uint32_t a, uint16_t v) {
  write8(a, uint8_t(v));
  write8(a + 1, uint8_t(v >> 8));
}
void Board::write32(uint32_t a, uint32_t v) {
  write16(a, uint16_t(v));
  write16(a + 2, uint16_t(v >> 16));
}

void Board::readBlock(uint32_t a, void* dst, size_t n) {
  uint8_t* p = static_cast<uint8_t*>(dst);
  // The address is wrapped to 32 bits for each byte.
  for (size_t i = 0; i < n; ++i) p[i] = read8(uint32_t(a + i));
}

void Board::writeBlock(uint32_t a, const void* src, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < n; ++i) write8(uint32_t(a + i), p[i]);
}

// Goes to physical memory directly, skipping the A20 policy.
void Board::placeBytes(uint32_t a, const void* src, size_t n) { memory().place(a, src, n); }

// ---- Ports.

bool Board::extendedConfigEnabled() const {
  return cpu_.isAmdFamily10h() && (cpu_.msr(MsrNbCfg) & NbCfgExtCfg) != 0;
}

// A board from a dump answers SMIs on the port that its own FADT names.
std::optional<uint16_t> Board::findSmiPortInTables() {
  // Reads little-endian from physical memory, without the A20 policy.
  auto rd32 = [this](uint32_t a) {
    return uint32_t(memory().read8(a)) | uint32_t(memory().read8(a + 1)) << 8 | uint32_t(memory().read8(a + 2)) << 16 |
           uint32_t(memory().read8(a + 3)) << 24;
  };
  auto signature = [this](uint32_t a, const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (memory().read8(uint32_t(a + i)) != uint8_t(s[i])) return false;
    return true;
  };
  for (uint32_t a = RomBase; a < RomBase + RomSize; a += 16) {  // the root pointer is paragraph-aligned
    if (!signature(a, "RSD PTR ", 8)) continue;
    uint8_t sum = 0;
    // The first 20 bytes must sum to zero modulo 256; a pointer that fails this is skipped and the
    // scan continues.
    for (uint32_t i = 0; i < 20; ++i) sum = uint8_t(sum + memory().read8(a + i));
    if (sum) continue;
    uint32_t rsdt = rd32(a + 16);
    // The first pointer with a valid checksum decides the result; a bad RSDT ends the search
    // instead of continuing.
    if (!signature(rsdt, "RSDT", 4)) return std::nullopt;
    uint32_t length = rd32(rsdt + 4);
    // Entries follow the 36-byte header; a length of 44, for example, gives entries at offsets 36
    // and 40.
    for (uint32_t i = 36; i + 4 <= length && i < 36 + 4 * 64; i += 4) {  // at most 64 entries
      uint32_t table = rd32(rsdt + i);
      if (signature(table, "FACP", 4)) return uint16_t(rd32(table + FadtSmiCmd));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

void Board::out(uint16_t port, unsigned size, uint32_t value, const SmiRegisters* regs) {
  // Stored before the write, so an SMI handler reached through io_ sees these registers.
  smiRegisters_ = regs ? *regs : SmiRegisters();
  io_.write(port, size, value);
}

// ---- The BIOS's A20 service.

bool Board::biosA20Service(uint8_t function, uint8_t& al, uint16_t& bx) {
  if (!spec_.biosA20) return false;
  switch (function) {
    case 0:  // off, whichever gate held it on
      biosA20_ = false;
      // All three gates are cleared, since any one of them left on would keep the line on.
      systemControl_.clearA20();
      kbc_.setA20(false);
      updateA20();
      return true;
    case 1:
      // Only the BIOS's own switch is set; the other gates are left as they are.
      biosA20_ = true;
      updateA20();
      return true;
    case 2: al = a20() ? 1 : 0; return true;
    case 3: bx = uint16_t((kbc_.present() ? 1 : 0) | (spec_.fastA20Gate ? 2 : 0)); return true;
    default: return false;
  }
}

// ---- Keyboard buffer.

bool Board::pushKey(uint16_t code) {
  // Refuses the sixteenth key, keeping at most 15.
  if (keys_.size() >= KeyBufferSize) return false;
  keys_.push_back(code);
  return true;
}

std::optional<uint16_t> Board::popKey() {
  if (keys_.empty()) return std::nullopt;
  uint16_t k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace sim
