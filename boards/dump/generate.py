#!/usr/bin/env python3
"""Generates the raw files of the dump board: what a dump tool would save
from a machine -- the ROM area E0000h-FFFFFh, the ACPI tables in reserved
RAM near 128 MB, and the configuration space of two PCI functions. The
content is synthetic: made up here, field by field."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROM_BASE = 0xE0000
TABLES = 0x07FE0000          # reserved RAM below 128 MB
SMI_CMD = 0xB2


def checksum(data):
    return (0x100 - sum(data) % 256) % 256


def table(sig, body, revision=1):
    header = struct.pack("<4sIBB6s8sI4sI", sig, 36 + len(body), revision, 0, b"DUMPCO",
                         b"DUMPTBL1", 1, b"DMPC", 0x20160309)
    t = bytearray(header + body)
    t[9] = checksum(t)
    return bytes(t)


def firmware_record(model, phase, major, minor, revision, year, month, day, min_major, min_minor):
    r = bytearray(struct.pack("<8sBB32scBBcHBB5sBB6sB", b"$CN1368$", 2, 64, model.ljust(32, b"\0"),
                              phase, major, minor, revision, year, month, day, b"DUMP1",
                              min_major, min_minor, b"\0" * 6, 0))
    assert len(r) == 64
    r[63] = checksum(r)
    return bytes(r)


def rom_area(rsdp):
    rom = bytearray(b"\xff" * 0x20000)
    # Some code-like filler where a real ROM holds its runtime services.
    for i in range(0x10000, 0x18000):
        rom[i] = (i * 37 + 11) & 0xFF
    # A stray signature whose 64 bytes do not sum to 0: a search must skip it.
    rom[0x12340:0x12348] = b"$CN1368$"
    rec = firmware_record(b"DUMP-BOARD-7", b"P", 1, 7, b"A", 2015, 11, 23, 1, 0)
    rom[0x1A350:0x1A350 + 64] = rec
    rom[0x15A20:0x15A20 + len(rsdp)] = rsdp
    rom[0x1FFF0:0x1FFF5] = bytes([0xEA, 0x5B, 0xE0, 0x00, 0xF0])  # reset vector: JMP F000:E05B
    return bytes(rom)


def rsdp(rsdt):
    r = bytearray(struct.pack("<8sB6sBIIQB3s", b"RSD PTR ", 0, b"DUMPCO", 2, rsdt, 36, 0, 0, b"\0\0\0"))
    r[8] = checksum(r[:20])
    r[32] = checksum(r)
    return bytes(r)


def acpi_tables():
    fadt_at, facs_at, dsdt_at, apic_at = TABLES + 0x100, TABLES + 0x200, TABLES + 0x240, TABLES + 0x400
    fadt_body = bytearray(116 - 36)
    struct.pack_into("<III", fadt_body, 0, facs_at, dsdt_at, 0)  # FIRMWARE_CTRL, DSDT, reserved
    struct.pack_into("<IBB", fadt_body, 48 - 36, SMI_CMD, 0xA0, 0xA1)  # SMI_CMD, ACPI_ENABLE, ACPI_DISABLE
    facs = bytearray(64)
    facs[0:8] = struct.pack("<4sI", b"FACS", 64)
    dsdt = table(b"DSDT", bytes([0x10, 0x05, 0x5C, 0x5F, 0x53, 0x42, 0x5F]))  # Scope (\_SB_) {}
    apic = table(b"APIC", struct.pack("<II", 0xFEE00000, 1) + bytes([0, 8, 0, 0, 1, 0, 0, 0]))
    blob = bytearray(0x1000)
    rsdt = table(b"RSDT", struct.pack("<II", fadt_at, apic_at))
    for at, data in ((TABLES, rsdt), (fadt_at, table(b"FACP", bytes(fadt_body), 2)), (facs_at, facs),
                     (dsdt_at, dsdt), (apic_at, apic)):
        blob[at - TABLES:at - TABLES + len(data)] = data
    return bytes(blob)


def config_space(vendor, device, class_code, header_type, extra=()):
    c = bytearray(0x1000)
    struct.pack_into("<HH", c, 0, vendor, device)
    c[0x08] = 0x02  # revision
    c[0x09:0x0C] = struct.pack("<I", class_code)[:3]
    c[0x0E] = header_type
    for offset, value in extra:
        struct.pack_into("<I", c, offset, value)
    return bytes(c)


def main():
    files = {
        "rom.bin": rom_area(rsdp(TABLES)),
        "acpi.bin": acpi_tables(),
        "pci-00-00-0.bin": config_space(0x8086, 0x0C00, 0x060000, 0x00, [(0x34, 0xE0), (0xE0, 0x00010009)]),
        "pci-00-1f-0.bin": config_space(0x8086, 0x8C4E, 0x060100, 0x80),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
