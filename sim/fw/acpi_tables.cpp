// Generated ACPI structures.
#include "sim/fw/acpi_tables.h"

#include <cstring>

#include "sim/fw/firmware_record.h"
#include "sim/fw/layout.h"

namespace sim {

namespace {
// Writes v little-endian; makeRsdt and makeFadt size b so that offset + 4 fits.
void put32(Bytes& b, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = uint8_t(v >> (8 * i));
}
}  // namespace

Bytes makeRsdp(uint32_t rsdtAddress, uint8_t revision) {
  AcpiRsdp r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.signature, "RSD PTR ", 8);
  std::memcpy(r.oemId, "PENSIM", 6);
  r.revision = revision;
  r.rsdtAddress = rsdtAddress;
  r.length = sizeof r;
  // The checksum byte is still zero from the memset while the first 20 bytes are summed, so the
  // stored value makes them sum to 0 (a sum of 37h gives C9h); it is set before the extended
  // checksum, which then covers it.
  r.checksum = uint8_t(0x100 - byteSum(&r, 20));  // the first 20 bytes
  r.extendedChecksum = uint8_t(0x100 - byteSum(&r, sizeof r));
  Bytes out(sizeof r);
  std::memcpy(out.data(), &r, sizeof r);
  // Cutting to 20 bytes keeps the first checksum valid because it never covered the later bytes.
  out.resize(revision == 0 ? 20 : sizeof r);  // revision 0 ends after the RSDT address
  return out;
}

Bytes makeTable(const char signature[4], const Bytes& body) {
  AcpiHeader h;
  std::memset(&h, 0, sizeof h);
  std::memcpy(h.signature, signature, 4);
  h.length = uint32_t(sizeof h + body.size());
  h.revision = 1;
  std::memcpy(h.oemId, "PENSIM", 6);
  std::memcpy(h.oemTableId, "SIMBOARD", 8);
  h.oemRevision = 1;
  std::memcpy(h.creatorId, "PSIM", 4);
  h.creatorRevision = 1;
  Bytes t(sizeof h + body.size());
  std::memcpy(t.data(), &h, sizeof h);
  if (!body.empty()) std::memcpy(t.data() + sizeof h, body.data(), body.size());
  // Byte 9 is the header's checksum field, after 4 signature, 4 length and 1 revision bytes; it is
  // zero during the sum, so the finished table sums to 0.
  t[9] = uint8_t(0x100 - byteSum(t.data(), t.size()));  // header checksum byte
  return t;
}

Bytes makeRsdt(const std::vector<uint32_t>& entries) {
  Bytes body(4 * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) put32(body, 4 * i, entries[i]);
  return makeTable("RSDT", body);
}

Bytes makeFadt(uint32_t facs, uint32_t dsdt, uint32_t smiCmd) {
  // The body is the 116-byte FADT less its 36-byte header, all zero, so each field offset is taken
  // relative to the body: SMI_CMD at 48 lands at body byte 12.
  Bytes body(FadtLength - sizeof(AcpiHeader), 0);
  put32(body, FadtFirmwareCtrl - sizeof(AcpiHeader), facs);
  put32(body, FadtDsdt - sizeof(AcpiHeader), dsdt);
  put32(body, FadtSmiCmd - sizeof(AcpiHeader), smiCmd);
  body[FadtAcpiEnable - sizeof(AcpiHeader)] = 0xA0;      // ACPI_ENABLE command
  body[FadtAcpiEnable + 1 - sizeof(AcpiHeader)] = 0xA1;  // ACPI_DISABLE command
  return makeTable("FACP", body);
}

Bytes makeFacs() {
  AcpiFacs f;
  std::memset(&f, 0, sizeof f);
  std::memcpy(f.signature, "FACS", 4);
  f.length = sizeof f;
  Bytes out(sizeof f);
  std::memcpy(out.data(), &f, sizeof f);
  return out;
}

Bytes makeDsdt() { return makeTable("DSDT", Bytes()); }

AcpiLayout acpiLayout(const AcpiSpec& desc) {
  AcpiLayout l;
  l.rsdp = desc.rsdpAddress;
  l.rsdt = desc.tablesAddress;
  // The slots fit the generated set: a 116-byte FADT from +40h ends at +B4h, below the FACS, and
  // the 64-byte FACS ends at +140h where the DSDT starts. The RSDT slot holds at most seven
  // entries (36 + 4 * 7 = 64 bytes).
  l.fadt = desc.tablesAddress + 0x40;   // RSDT with one entry is 40 bytes
  l.facs = desc.tablesAddress + 0x100;  // the FACS wants 64-byte alignment
  l.dsdt = desc.tablesAddress + 0x140;
  return l;
}

}  // namespace sim
