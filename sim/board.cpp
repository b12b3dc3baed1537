// The board: construction from its description, the processor's view of memory, the
// I/O port decoder and the BIOS keyboard buffer.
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

Board::Board(const BoardSpec& desc)
    : spec_(desc),
      kbc_(desc.kbcPresent, desc.a20On, desc.kbcBusyReads),
      cpu_(desc.cpu),
      smiBehaviour_(desc.smiBehaviour),
      smiStatus_(desc.smiStatus) {
  build();
}

void Board::build() {
  memory_.addChunk(0, ConventionalSize, true, 0x00);
  memory_.addChunk(TextBase, TextSize, true, 0x07);  // attribute bytes: light grey on black
  for (uint32_t i = 0; i < TextSize; i += 2) memory_.chunks().back().bytes[i] = ' ';
  memory_.addChunk(RomBase, RomSize, false, 0xFF);  // erased flash
  if (spec_.extendedMemory)
    memory_.addChunk(ExtendedBase, (spec_.extendedMemory + PageSize - 1) & ~(PageSize - 1), true, 0x00);

  NvramState state;
  if (!spec_.nvramFile.empty() && !loadNvram(spec_.nvramFile, state, loadError_))
    throw std::invalid_argument(loadError_);
  for (const Variable& v : state.variables) variables_.set(v);

  if (spec_.firmware) {
    const FirmwareSpec& f = *spec_.firmware;
    if (f.recordAddress < RomBase || f.recordAddress > RomBase + RomSize - sizeof(FirmwareRecord))
      throw std::invalid_argument("firmware record address outside E0000h..FFFC0h");
    FirmwareRecord record;
    std::string error;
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
    if (a.rsdpAddress % 16 || a.rsdpAddress < RomBase || a.rsdpAddress > RomBase + RomSize - 36)
      throw std::invalid_argument("RSDP address not on a 16-byte boundary in E0000h..FFFFFh");
    AcpiLayout l = acpiLayout(a);
    placeBytes(l.rsdp, makeRsdp(l.rsdt, a.rsdpRevision));
    placeBytes(l.rsdt, makeRsdt({l.fadt}));
    placeBytes(l.fadt, makeFadt(l.facs, l.dsdt, a.smiCmd));
    placeBytes(l.facs, makeFacs());
    placeBytes(l.dsdt, makeDsdt());
  }

  for (const PciDeviceSpec& d : spec_.pciDevices) pci_.add(d);
  if (cpu_.isAmdFamily10h()) {
    for (uint8_t fn = 0; fn <= 4; ++fn) {
      if (pci_.function(0, NorthbridgeDevice, fn)) continue;
      PciDeviceSpec d;
      d.bus = 0;
      d.device = NorthbridgeDevice;
      d.function = fn;
      d.vendor = AmdVendor;
      d.deviceId = uint16_t(Family10hHostBridge + fn);
      d.classCode = 0x060000;                // host bridge
      d.headerType = fn == 0 ? 0x80 : 0x00;  // multi-function
      pci_.add(d);
    }
    if (!cpu_.hasMsr(MsrNbCfg)) {
      CpuSpec c = cpu_.desc();
      c.msrs[MsrNbCfg] = NbCfgDefault;
      cpu_ = Cpu(c);
    }
  }

  for (const RawRegion& r : spec_.memory) placeBytes(r.address, r.bytes);
  if (spec_.acpi) smiPort_ = spec_.acpi->smiCmd;
  else smiPort_ = findSmiPortInTables();
}

// ---- Memory.

bool Board::inEcam(uint32_t a) const {
  return spec_.ecamBase && a >= *spec_.ecamBase && uint64_t(a) < uint64_t(*spec_.ecamBase) + EcamSize;
}

uint8_t Board::busRead8(uint32_t a) {
  if (overlay_) {
    if (uint8_t* p = overlay_(a)) return *p;
  }
  if (inEcam(a)) return pci_.ecamRead8(a - *spec_.ecamBase);
  return memory_.read8(a);
}

void Board::busWrite8(uint32_t a, uint8_t v) {
  if (overlay_) {
    if (uint8_t* p = overlay_(a)) {
      *p = v;
      return;
    }
  }
  if (inEcam(a)) return pci_.ecamWrite8(a - *spec_.ecamBase, v);
  memory_.write8(a, v);
}

// The processor's accesses: its A20 policy applies.
uint8_t Board::read8(uint32_t a) { return busRead8(Cpu::onBus(a, a20())); }
void Board::write8(uint32_t a, uint8_t v) { busWrite8(Cpu::onBus(a, a20()), v); }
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
  for (size_t i = 0; i < n; ++i) p[i] = read8(uint32_t(a + i));
}

void Board::writeBlock(uint32_t a, const void* src, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < n; ++i) write8(uint32_t(a + i), p[i]);
}

void Board::placeBytes(uint32_t a, const void* src, size_t n) { memory_.place(a, src, n); }

// ---- Ports.

bool Board::extendedConfigEnabled() const {
  return cpu_.isAmdFamily10h() && (cpu_.msr(MsrNbCfg) & NbCfgExtCfg) != 0;
}

std::optional<uint16_t> Board::smiCmdPort() const { return smiPort_; }

// A board from a dump answers SMIs on the port that its own FADT names.
std::optional<uint16_t> Board::findSmiPortInTables() {
  auto rd32 = [this](uint32_t a) {
    return uint32_t(memory_.read8(a)) | uint32_t(memory_.read8(a + 1)) << 8 | uint32_t(memory_.read8(a + 2)) << 16 |
           uint32_t(memory_.read8(a + 3)) << 24;
  };
  auto signature = [this](uint32_t a, const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (memory_.read8(uint32_t(a + i)) != uint8_t(s[i])) return false;
    return true;
  };
  for (uint32_t a = RomBase; a < RomBase + RomSize; a += 16) {  // the root pointer is paragraph-aligned
    if (!signature(a, "RSD PTR ", 8)) continue;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < 20; ++i) sum = uint8_t(sum + memory_.read8(a + i));
    if (sum) continue;
    uint32_t rsdt = rd32(a + 16);
    if (!signature(rsdt, "RSDT", 4)) return std::nullopt;
    uint32_t length = rd32(rsdt + 4);
    for (uint32_t i = 36; i + 4 <= length && i < 36 + 4 * 64; i += 4) {  // at most 64 entries
      uint32_t table = rd32(rsdt + i);
      if (signature(table, "FACP", 4)) return uint16_t(rd32(table + FadtSmiCmd));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

void Board::logPort(bool write, uint16_t port, unsigned size, uint32_t value) {
  (write ? portWrites_ : portReads_)[port]++;
  if (portLog_.size() < PortLogLimit) portLog_.push_back(PortAccess{write, port, uint8_t(size), value});
}

void Board::clearPortLog() {
  portLog_.clear();
  std::fill(portReads_.begin(), portReads_.end(), 0);
  std::fill(portWrites_.begin(), portWrites_.end(), 0);
}

uint32_t Board::in(uint16_t port, unsigned size) {
  uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
  uint32_t value = 0xFFFFFFFFu & mask;  // nothing answers: all bits set
  if (port == ConfigAddressPort && size == 4) {
    value = pci_.configAddress();
  } else if (port >= ConfigDataPort && port <= ConfigDataPort + 3) {
    value = pci_.readData(port, size, extendedConfigEnabled());
  } else if (port == KbcCommand) {
    value = kbc_.readStatus();
  } else if (port == KbcData) {
    value = kbc_.readData();
  } else if (port == SystemControlB) {
    value = kbc_.readSystemControl();
  } else if (port == FastGatePort && spec_.fastA20Gate) {
    value = port92_;
  } else if (port == CmosData) {
    value = cmos_.read();
  } else if (port == PicCommand || port == PicData) {
    value = pic_.read(port);
  }
  value &= mask;
  logPort(false, port, size, value);
  return value;
}

void Board::out(uint16_t port, unsigned size, uint32_t value, const SmiRegisters* regs) {
  logPort(true, port, size, value);
  if (port == ConfigAddressPort && size == 4) {
    pci_.writeAddress(value);
  } else if (port >= ConfigDataPort && port <= ConfigDataPort + 3) {
    pci_.writeData(port, size, value, extendedConfigEnabled());
  } else if (port == KbcCommand) {
    kbc_.writeCommand(uint8_t(value));
  } else if (port == KbcData) {
    kbc_.writeData(uint8_t(value));
  } else if (port == FastGatePort && spec_.fastA20Gate) {
    if (value & FastGateReset) ++fastResets_;
    port92_ = uint8_t(value & ~FastGateReset);
  } else if (port == CmosIndex) {
    cmos_.writeIndex(uint8_t(value));
  } else if (port == CmosData) {
    cmos_.write(uint8_t(value));
  } else if (port == PicCommand || port == PicData) {
    pic_.write(port, uint8_t(value));
  } else if (smiCmdPort() && port == *smiCmdPort()) {
    SmiRegisters none;
    handleSmi(port, uint8_t(value), regs ? *regs : none);
  }
}

// ---- The BIOS's A20 service.

bool Board::biosA20Service(uint8_t function, uint8_t& al, uint16_t& bx) {
  if (!spec_.biosA20) return false;
  switch (function) {
    case 0:  // off, whichever gate held it on
      biosA20_ = false;
      port92_ = uint8_t(port92_ & ~FastGateA20);
      kbc_.setA20(false);
      return true;
    case 1: biosA20_ = true; return true;
    case 2: al = a20() ? 1 : 0; return true;
    case 3: bx = uint16_t((kbc_.present() ? 1 : 0) | (spec_.fastA20Gate ? 2 : 0)); return true;
    default: return false;
  }
}

// ---- Keyboard buffer.

bool Board::pushKey(uint16_t code) {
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

// ---- Firmware record and state.

std::optional<FirmwareRecord> Board::firmwareRecord() {
  FirmwareRecord r;
  if (recordAddress_) {
    for (size_t i = 0; i < sizeof r; ++i) reinterpret_cast<uint8_t*>(&r)[i] = memory_.read8(uint32_t(*recordAddress_ + i));
    if (recordValid(r)) return r;
  }
  // A board from a dump: the first valid record in the ROM area.
  for (uint32_t a = RomBase; a + sizeof r <= RomBase + RomSize; ++a) {
    if (memory_.read8(a) != '$') continue;
    for (size_t i = 0; i < sizeof r; ++i) reinterpret_cast<uint8_t*>(&r)[i] = memory_.read8(uint32_t(a + i));
    if (recordValid(r)) {
      recordAddress_ = a;
      return r;
    }
  }
  return std::nullopt;
}

bool Board::saveState(std::string& error) {
  if (spec_.nvramFile.empty()) return true;
  NvramState state;
  std::string ignored;
  loadNvram(spec_.nvramFile, state, ignored);  // keeps a record flashed earlier
  state.variables = variables_.all();
  if (update_ && update_->applied) {
    if (auto r = firmwareRecord()) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&*r);
      state.firmwareRecord = std::vector<uint8_t>(p, p + sizeof *r);
    }
  }
  if (saveNvram(spec_.nvramFile, state, error)) return true;
  if (saveError_.empty()) saveError_ = error;
  return false;
}

void Board::setSmiBehaviour(SmiBehaviour behaviour, uint8_t status) {
  smiBehaviour_ = behaviour;
  smiStatus_ = status;
  smiRequests_ = 0;
}

}  // namespace sim
