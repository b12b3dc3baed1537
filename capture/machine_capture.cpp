// MachineCapture: the ROM area, the ACPI directory, bus 0's configuration
// spaces, the processor and the keyboard controller, read as the update
// program reads them.
#include "capture/machine_capture.h"

#include "acpi/acpi_structures.h"
#include "acpi/acpi_tables.h"
#include "cstd.h"
#include "hw/hw_access.h"
#include "nvvar/smi_variables.h"
#include "platform/platform.h"

namespace {

const uint16_t VendorDeviceReg = 0x00;  // device ID << 16 | vendor ID
const uint16_t ClassRevisionReg = 0x08;  // class code << 8 | revision
const uint16_t HeaderTypeReg = 0x0E;
const uint8_t MultiFunction = 0x80;      // header type bit 7: functions 1..7 may exist
const uint16_t NoVendor = 0xFFFF;        // an absent function reads all bits set
const uint16_t ConfigBytes = 0x100;      // through CF8h: registers 00h..FFh
const uint16_t ExtConfigBytes = 0x1000;  // through the window: 000h..FFFh
const uint32_t NbCfgMsr = 0xC001001F;    // AMD northbridge configuration (NB_CFG)
const uint32_t A20Bit = 0x100000;        // address bit 20
const uint16_t A20Probe = 0x100;         // bytes compared with their alias 1 MB higher

char hexDigit(uint8_t v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10); }

bool tableCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

const char MachineCapture::RomFileName[] = "ROM.BIN";

MachineCapture::MachineCapture(CaptureFolder& folder)
    : record(nullptr),
      rootFound(false),
      smiCmdPort(0),
      tableCount(0),
      tablesLeftOut(false),
      tables(new (std::nothrow) CapturedTable[MaxTables]),
      windowFound(false),
      windowBase(0),
      functionCount(0),
      functions(new (std::nothrow) CapturedFunction[MaxFunctions]),
      hasCpuid(false),
      hasSignature(false),
      family(0),
      model(0),
      stepping(0),
      nbCfgRead(false),
      nbCfgLow(0),
      nbCfgHigh(0),
      kbcAnswers(false),
      a20On(false),
      folder_(folder) {
  vendor[0] = 0;
}

MachineCapture::~MachineCapture() {
  delete record;
  delete[] functions;
  delete[] tables;
}

void MachineCapture::tableFileName(uint16_t index, char* name) {
  memcpy(name, "ACPI00.BIN", 11);
  name[4] = hexDigit(static_cast<uint8_t>(index >> 4 & 0xF));
  name[5] = hexDigit(static_cast<uint8_t>(index & 0xF));
}

void MachineCapture::functionFileName(const CapturedFunction& f, char* name) {
  memcpy(name, "PCI00-0.BIN", 12);
  name[3] = hexDigit(static_cast<uint8_t>(f.device >> 4));
  name[4] = hexDigit(static_cast<uint8_t>(f.device & 0xF));
  name[6] = hexDigit(f.function);
}

bool MachineCapture::captureRom() {
  if (!folder_.copyMemory(RomFileName, RomStart, RomLength)) return false;
  hwAccessSlot->loadFlatSegment();  // after the file calls (see CaptureFolder::copyMemory)
  record = new (std::nothrow) BiosInfo();
  return true;
}

// The program reads the root pointer's 36 bytes and every other
// structure's 36-byte header, and the whole RSDT and FADT when shorter than
// 64 KB. A capture takes a whole table up to that limit when its header
// looks like a table's (capital letters, digits or '_' as its signature,
// a length of at least a header), and the header alone otherwise: it never
// reads further into what may be a device's registers than the program may.
uint32_t MachineCapture::tableBytes(uint16_t index, uint32_t address, uint32_t length, char* signature) {
  char header[sizeof(AcpiTableHeader)];
  hwAccessSlot->readMemBlock(address, header, sizeof header);
  bool looksLikeTable = true;
  for (uint8_t i = 0; i < 4; ++i) {
    looksLikeTable = looksLikeTable && tableCharacter(header[i]);
    signature[i] = tableCharacter(header[i]) ? header[i] : '?';
  }
  signature[4] = 0;
  uint32_t bytes = sizeof header;
  if (index == 0) {
    memcpy(signature, "RSDP", 5);  // "RSD PTR ": its whole structure is 36 bytes
  } else if (looksLikeTable && length >= sizeof header && length <= AcpiTables::MaxTableLength) {
    bytes = length;
  }
  uint32_t room = 0xFFFFFFFFu - address + 1;  // up to the end of the 4 GB space
  return address != 0 && bytes > room ? room : bytes;
}

// The directory is walked, and every structure's header read, before the
// first file is written: the flat limit holds until then.
bool MachineCapture::captureAcpi() {
  hwAccessSlot->loadFlatSegment();
  SmiVariables* port = new (std::nothrow) SmiVariables;  // the port as the program learns it
  if (port != nullptr) smiCmdPort = port->smiCmdPort;
  delete port;

  AcpiTables* directory = new (std::nothrow) AcpiTables;
  if (directory == nullptr || directory->entries == nullptr) {
    delete directory;
    return true;
  }
  rootFound = directory->found == 1;
  for (int16_t i = 0; i < directory->entries->count(); ++i) {
    const AcpiTableEntry* entry = static_cast<const AcpiTableEntry*>(directory->entries->at(i));
    bool again = false;  // a table listed twice is kept once
    for (uint16_t t = 0; t < tableCount; ++t) again = again || tables[t].address == entry->address;
    if (again) continue;
    if (tableCount == MaxTables) {
      tablesLeftOut = true;
      break;
    }
    CapturedTable& table = tables[tableCount];
    table.address = entry->address;
    table.length = entry->length;
    table.bytes = tableBytes(tableCount, entry->address, entry->length, table.signature);
    ++tableCount;
  }
  delete directory;

  bool written = true;
  for (uint16_t t = 0; written && t < tableCount; ++t) {
    char name[CaptureFolder::NameSize];
    tableFileName(t, name);
    written = folder_.copyMemory(name, tables[t].address, tables[t].bytes);
  }
  return written;
}

bool MachineCapture::capturePci() {
  HwAccess& hw = *hwAccessSlot;
  windowFound = hw.mmConfigFound == 1;
  windowBase = hw.mmConfigBase;
  for (uint8_t device = 0; device < 32; ++device) {
    if ((hw.readConfig32(0, device, 0, VendorDeviceReg) & 0xFFFF) == NoVendor) continue;
    uint8_t count = (hw.readConfig8(0, device, 0, HeaderTypeReg) & MultiFunction) ? 8 : 1;
    for (uint8_t function = 0; function < count; ++function) {
      uint32_t id = hw.readConfig32(0, device, function, VendorDeviceReg);
      if ((id & 0xFFFF) == NoVendor) continue;
      CapturedFunction& f = functions[functionCount++];
      f.device = device;
      f.function = function;
      f.id = id;
      f.classRevision = hw.readConfig32(0, device, function, ClassRevisionReg);
      uint32_t* space = folder_.buffer();
      if (windowFound) {
        hw.loadFlatSegment();
        hw.readMmExtConfigSpace(0, device, function, space);
        f.bytes = ExtConfigBytes;
      } else {
        hw.readConfigSpace(0, device, function, space);
        f.bytes = ConfigBytes;
      }
      char name[CaptureFolder::NameSize];
      functionFileName(f, name);
      if (!folder_.open(name) || !folder_.put(space, f.bytes) || !folder_.close()) return false;
    }
  }
  return true;
}

void MachineCapture::readProcessor() {
  HwAccess& hw = *hwAccessSlot;
  hasCpuid = plat::hasCpuid();
  if (hasCpuid) {
    CpuRegisters regs = {0, 0, 0, 0};  // leaf 0: the highest leaf and the vendor
    hw.cpuid(regs);
    memcpy(vendor, &regs.ebx, 4);
    memcpy(vendor + 4, &regs.edx, 4);
    memcpy(vendor + 8, &regs.ecx, 4);
    vendor[12] = 0;
    hasSignature = regs.eax >= 1;
  }
  if (hasSignature) {
    CpuRegisters regs = {1, 0, 0, 0};  // leaf 1: EAX holds the processor signature
    hw.cpuid(regs);
    uint8_t baseFamily = static_cast<uint8_t>(regs.eax >> 8 & 0xF);
    uint8_t baseModel = static_cast<uint8_t>(regs.eax >> 4 & 0xF);
    family = baseFamily;
    model = baseModel;
    // The extended fields count for family 0Fh (the family) and for
    // families 06h and 0Fh (the model).
    if (baseFamily == 0xF) family = static_cast<uint16_t>(family + (regs.eax >> 20 & 0xFF));
    if (baseFamily == 0xF || baseFamily == 0x6) model = static_cast<uint8_t>(model | (regs.eax >> 16 & 0xF) << 4);
    stepping = static_cast<uint8_t>(regs.eax & 0xF);
  }
  // The program reads NB_CFG where bus 0 device 18h is an AMD family 10h
  // node, and then sets bit 46; the capture reads it on the same test and
  // leaves it.
  if (hw.amdFamily10hNode()) {
    CpuRegisters regs = {0, 0, NbCfgMsr, 0};
    hw.readMsr(regs);
    nbCfgRead = true;
    nbCfgLow = regs.eax;
    nbCfgHigh = regs.edx;
  }
}

// With A20 off, address bit 20 is dropped and each address reads the byte
// 1 MB below it. The interrupt vectors and the top of the ROM area are
// compared with what lies 1 MB above them: any difference shows the gate on.
bool MachineCapture::sameAtAlias(uint32_t address, uint16_t count) {
  uint8_t* low = reinterpret_cast<uint8_t*>(folder_.buffer());
  uint8_t* high = low + count;
  hwAccessSlot->readMemBlock(address, low, count);
  hwAccessSlot->readMemBlock(address | A20Bit, high, count);
  return memcmp(low, high, count) == 0;
}

void MachineCapture::readKeyboardController() {
  kbcAnswers = FlatMemory::kbcAnswers();
  hwAccessSlot->loadFlatSegment();
  a20On = !sameAtAlias(0, A20Probe) || !sameAtAlias(RomStart + RomLength - A20Probe, A20Probe);
}
