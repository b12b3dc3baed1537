// Builds the E-segment block: ACPI root pointer, RSDT, FADT, FACS, DSDT and
// the firmware information record, each with a correct sum; and the record
// alone, from the fields a command line gives.
#include "tests/dosrun/plant_block.h"

#include "cstd.h"

namespace {

const uint8_t RecordFormat = 2;      // BiosInfoRecord.Version
const uint8_t FadtRevision = 1;      // the first ACPI version's 116-byte FADT
const uint8_t TableRevision = 1;     // RSDT and DSDT of the first ACPI version
const uint16_t SciInterrupt = 9;     // the SCI's usual ISA interrupt
const char OemId[6] = {'D', 'O', 'S', 'B', 'O', 'X'};
const char OemTableId[8] = {'P', 'L', 'A', 'N', 'T', ' ', ' ', ' '};
const char CreatorId[4] = {'P', 'N', 'R', 'O'};

uint32_t addressOf(size_t offset) { return PlantBase + static_cast<uint32_t>(offset); }

// Makes the 8-bit sum of count bytes at bytes 0 by setting *sum.
void seal(const void* bytes, uint16_t count, uint8_t* sum) {
  *sum = 0;
  *sum = static_cast<uint8_t>(0x100 - byteSum(bytes, count));  // mod 256
}

void fillHeader(AcpiTableHeader* h, const char* signature, uint32_t length) {
  memcpy(h->Signature, signature, sizeof h->Signature);
  h->Length = length;
  h->Revision = TableRevision;
  memcpy(h->OemId, OemId, sizeof h->OemId);
  memcpy(h->OemTableId, OemTableId, sizeof h->OemTableId);
  h->OemRevision = 1;      // the first of this OEM's tables
  memcpy(h->CreatorId, CreatorId, sizeof h->CreatorId);
  h->CreatorRevision = 1;  // the first version of the tool that made it
}

}  // namespace

void buildPlantRecord(const PlantFields& f, const char* tag, BiosInfoRecord* r) {
  memcpy(r->Signature, BiosInfoSignature, sizeof r->Signature);
  r->Version = RecordFormat;
  r->Size = sizeof *r;
  strncpy(r->ModelName, f.model, sizeof r->ModelName);  // NUL-padded, or all 32 bytes
  r->PhaseCode = f.phase;
  r->MajorVersion = f.major;
  r->MinorVersion = f.minor;
  r->Revison = f.revision;
  r->Year = f.year;
  r->Month = f.month;
  r->Day = f.day;
  memcpy(r->Tag, tag, sizeof r->Tag);
  r->MinMajor = f.minMajor;
  r->MinMinor = f.minMinor;
  sealBiosInfoRecord(r);
}

namespace {

// Decimal digits at p, between least and most of them, with a value up to
// limit; p moves behind them.
bool number(const char*& p, uint8_t least, uint8_t most, uint32_t limit, uint32_t& value) {
  value = 0;
  uint8_t n = 0;
  for (; *p >= '0' && *p <= '9' && n < most; ++p, ++n) value = value * 10 + static_cast<uint32_t>(*p - '0');
  return n >= least && value <= limit;
}

bool letter(char c) { return c >= 'A' && c <= 'Z'; }

// M.NN: a major version and a two-digit minor one.
bool parseMajorMinor(const char*& p, uint8_t& major, uint8_t& minor) {
  uint32_t a, b;
  if (!number(p, 1, 3, 255, a) || *p++ != '.' || !number(p, 2, 2, 99, b)) return false;
  major = static_cast<uint8_t>(a);
  minor = static_cast<uint8_t>(b);
  return true;
}

}  // namespace

bool parsePlantFields(char** args, PlantFields& f) {
  size_t modelLength = strlen(args[0]);
  if (modelLength == 0 || modelLength > 32) return false;
  memcpy(f.model, args[0], modelLength + 1);

  const char* p = args[1];  // P2.03, P2.03B
  if (!letter(*p)) return false;
  f.phase = *p++;
  if (!parseMajorMinor(p, f.major, f.minor)) return false;
  f.revision = letter(*p) ? *p++ : 0;
  if (*p != 0) return false;

  p = args[2];  // 2015/11/20
  uint32_t year, month, day;
  if (!number(p, 4, 4, 9999, year) || *p++ != '/' || !number(p, 1, 2, 12, month) || month == 0 ||
      *p++ != '/' || !number(p, 1, 2, 31, day) || day == 0 || *p != 0)
    return false;
  f.year = static_cast<uint16_t>(year);
  f.month = static_cast<uint8_t>(month);
  f.day = static_cast<uint8_t>(day);

  p = args[3];  // 2.05
  return parseMajorMinor(p, f.minMajor, f.minMinor) && *p == 0;
}

void buildPlantBlock(const PlantFields& fields, PlantBlock* b) {
  memset(b, 0, sizeof *b);

  AcpiRsdp& rsdp = b->Rsdp;
  memcpy(rsdp.Signature, AcpiRsdpSignature, sizeof rsdp.Signature);
  memcpy(rsdp.OemId, OemId, sizeof rsdp.OemId);
  rsdp.Revision = 0;
  rsdp.RsdtAddress = addressOf(__builtin_offsetof(PlantBlock, Rsdt));
  seal(&rsdp, AcpiRsdpFirstVersionSize, &rsdp.Checksum);

  fillHeader(&b->Rsdt.Header, AcpiRsdtSignature, sizeof b->Rsdt);
  b->Rsdt.Entry[0] = addressOf(__builtin_offsetof(PlantBlock, Fadt));
  seal(&b->Rsdt, sizeof b->Rsdt, &b->Rsdt.Header.Checksum);

  AcpiFadtHead& fadt = b->Fadt.Head;
  fillHeader(&fadt.Header, AcpiFadtSignature, sizeof b->Fadt);
  fadt.Header.Revision = FadtRevision;
  fadt.FirmwareCtrl = addressOf(__builtin_offsetof(PlantBlock, Facs));
  fadt.Dsdt = addressOf(__builtin_offsetof(PlantBlock, Dsdt));
  fadt.SciInterrupt = SciInterrupt;
  fadt.SmiCommand = PlantSmiCommandPort;
  seal(&b->Fadt, sizeof b->Fadt, &fadt.Header.Checksum);

  memcpy(b->Facs.Signature, "FACS", sizeof b->Facs.Signature);
  b->Facs.Length = sizeof b->Facs;

  fillHeader(&b->Dsdt, "DSDT", sizeof b->Dsdt);
  seal(&b->Dsdt, sizeof b->Dsdt, &b->Dsdt.Checksum);

  buildPlantRecord(fields, "DOSBX", &b->Record);
}
