// Writes the seed corpora of the fuzz targets into <folder>/<target>/:
// sound inputs of each kind and the faults the code must refuse, laid out in
// each target's input format. The seeds in tests/fuzz/corpus were made with
//   build-fuzz/tests/fuzz/fuzz_make_seeds tests/fuzz/corpus
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/fw/acpi_tables.h"
#include "sim/fw/firmware_record.h"
#include "string_ops.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string outDir;

void write(const std::string& target, const std::string& name, const Bytes& bytes) {
  std::string dir = outDir + "/" + target;
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes u16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes u32(uint32_t v) { return u16(uint16_t(v)) + u16(uint16_t(v >> 16)); }
Bytes piece(const Bytes& b) { return Bytes{uint8_t(b.size())} + b; }

Bytes record(const std::string& model, const std::string& version,
             const std::string& minimum = "2.00") {
  sim::FirmwareSpec desc;
  desc.model = model;
  desc.version = version;
  desc.minVersion = minimum;
  sim::FirmwareRecord r{};
  std::string error;
  if (!sim::buildFirmwareRecord(desc, r, error))
    std::fprintf(stderr, "record: %s\n", error.c_str());
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
  return Bytes(p, p + sizeof r);
}

Bytes placeOffset(uint32_t value, const std::string& name) {
  Bytes r = text("$OFFSET$") + u32(value) + text(name);
  r.resize(23, 0);
  return r;
}

// An MZ load image of 512 bytes whose data holds both marker texts.
Bytes loadImage() {
  Bytes b(512, 0x90);
  std::fill(b.begin(), b.begin() + 28, 0);  // the MZ header
  b[0] = 'M';
  b[1] = 'Z';
  b[4] = 1;  // one page, the last one full
  b[8] = 2;  // header paragraphs
  std::memcpy(&b[300], "$CN1368$", 8);
  std::memcpy(&b[400], "$OFFSET$", 8);
  return b;
}

// A shipped program file: load image, Place_Offset, firmware image.
Bytes shipped(const Bytes& imageRecord, const std::string& imageName = "ABCDEFGHI") {
  Bytes image = Bytes(40, 0xFF) + imageRecord + Bytes(24, 0xFF);
  return loadImage() + placeOffset(512 + 23, imageName) + image;
}

void imageScanSeeds() {
  Bytes model = piece(text("DEMO-BOARD"));
  write("image_scan", "supported", Bytes{2, 0} + model + shipped(record("DEMO-BOARD", "P2.10")));
  write("image_scan", "too_old", Bytes{3, 0} + model + shipped(record("DEMO-BOARD", "P2.10")));
  write("image_scan", "other_model", Bytes{2, 0} + model + shipped(record("OTHER", "P2.10")));
  // No MZ header: the whole file is data. A "$C" that opens no record, a
  // "$" close before the Place_Offset record, and a record cut by the end.
  Bytes r = record(" demo-board\t", "P2.05");
  write("image_scan", "plain",
        Bytes{2, 5} + model + text("$$CX$C__$OFF") + placeOffset(7, "X") + text("$C") +
            Bytes(r.begin(), r.begin() + 40));
}

// pennaro-pack's reader takes the image scans' input format. Beside those:
// a Place_Offset hidden by a "$" before it, a Value off by one, a device
// name, and a record cut off by the end of the file.
void shippedFileSeeds() {
  Bytes model = piece(text("DEMO-BOARD"));
  Bytes r = record("DEMO-BOARD", "P2.10");
  write("shipped_file", "good", Bytes{2, 0} + model + shipped(r, "DEMOFW"));
  write("shipped_file", "hidden_place_offset",
        Bytes{2, 0} + model + loadImage() + text("$__") + placeOffset(512 + 26, "NEW") + r);
  Bytes offByOne = shipped(r, "DEMOFW");
  offByOne[512 + 8] += 1;
  write("shipped_file", "value_off_by_one", Bytes{2, 0} + model + offByOne);
  write("shipped_file", "device_name", Bytes{2, 0} + model + shipped(r, "NUL"));
  Bytes cut = shipped(r, "DEMOFW");
  cut.resize(cut.size() - 24 - 30);
  write("shipped_file", "cut_record", Bytes{2, 0} + model + cut);
}

// Board files in the forms the sample boards use: fields, ACPI tables, a
// window, devices, MSRs, and a ROM dump (ROM.BIN in the target's folder).
void boardFileSeeds() {
  write("board_file", "fields",
        text("name = \"demo\"\n[firmware]\nmodel = \"DEMO-BOARD\"\nversion = \"P2.05\"\ndate = \"2016/03/09\"\n"
             "min_version = \"2.00\"\nrecord_address = 0xF8000\n[acpi]\nsmi_cmd = 0xB2\nrsdp_address = 0xF6000\n"
             "tables_address = 0xFE0000\nrsdp_revision = 2\n[ram]\nextended = 0xF00000\n[pci]\n"
             "ecam_base = 0xE0000000\n[[pci.device]]\nbus = 0\ndevice = 0x1F\nfunction = 0\nvendor = 0x8086\n"
             "device_id = 0x27B8\nclass = 0x060100\nheader_type = 0x80\n[cpu]\nvendor = \"AuthenticAMD\"\n"
             "family = 0x10\nmodel = 4\nstepping = 2\n[[cpu.msr]]\nindex = 0xC001001F\nvalue = 0x10\n"
             "[kbc]\npresent = true\na20 = false\n[smi]\nhandler = \"busy-once\"\nstatus = 1\n"
             "[disk]\nfree_bytes = 1000000\nread_error_at = 123456\nread_only = [\"\\\\A.EXE\"]\n"));
  write("board_file", "dump",
        text("[[memory]]\naddress = 0xE0000\nfile = \"ROM.BIN\"\n[pci]\necam_base = 0xF8000000\n"
             "[[pci.device]]\ndevice = 0\nconfig = \"ROM.BIN\"\n"));
  write("board_file", "overlap",
        text("[firmware]\nmodel = \"X\"\n[[memory]]\naddress = 0xF7FF0\nfile = \"ROM.BIN\"\n"));
}

void acpiWalkSeeds() {
  const uint32_t rsdp = 0xF6000, rsdt = 0x100000, fadt = 0x100100, facs = 0x100200, dsdt = 0x100300;
  auto region = [](uint32_t at, const Bytes& b) { return u32(at) + u16(uint16_t(b.size())) + b; };
  Bytes sound = region(rsdp, sim::makeRsdp(rsdt, 0)) + region(rsdt, sim::makeRsdt({fadt})) +
                region(fadt, sim::makeFadt(facs, dsdt, 0xB2)) + region(facs, sim::makeFacs()) +
                region(dsdt, sim::makeDsdt());
  write("acpi_walk", "sound", Bytes{0} + sound);
  write("acpi_walk", "revision2",
        Bytes{0} + region(rsdp, sim::makeRsdp(rsdt, 2)) +
            region(rsdt, sim::makeRsdt({fadt, dsdt, 0, facs})) +
            region(fadt, sim::makeFadt(0, dsdt, 0xB2)) + region(dsdt, sim::makeDsdt()));
  // Cycles: an RSDT that lists itself, a FADT whose DSDT is the RSDT.
  write("acpi_walk", "cycle",
        Bytes{0} + region(rsdp, sim::makeRsdp(rsdt, 0)) +
            region(rsdt, sim::makeRsdt({rsdt, fadt})) +
            region(fadt, sim::makeFadt(facs, rsdt, 0xB2)));
  // A root pointer with a bad sum that option bit 0 repairs, and a table
  // whose length claims more than 64 KB.
  Bytes bad = sim::makeRsdp(rsdt, 0);
  bad[8] ^= 0x55;
  Bytes longRsdt = sim::makeRsdt({fadt});
  longRsdt[6] = 1;  // length + 10000h
  write("acpi_walk", "sealed_long",
        Bytes{1} + region(rsdp, bad) + region(rsdt, longRsdt) +
            region(fadt, sim::makeFadt(facs, dsdt, 0xB2)));
}

void biosInfoSeeds() {
  Bytes good = record("DEMO-BOARD", "P2.05B");
  Bytes broken = record(" MODEL.. ", "P12.40");
  broken[63] ^= 1;  // a bad sum: skipped
  write("bios_info", "record", u16(0x4000) + Bytes{0} + good);
  write("bios_info", "bad_then_good", u16(0x0) + Bytes{0} + broken + Bytes(16, 0) + good);
  // The second signature gets a sum: the first stays broken.
  write("bios_info", "sealed", u16(0xFF00) + Bytes{2} + broken + broken);
}

void updateRequestSeeds() {
  Bytes rec = placeOffset(0x12345678, "ABCDEFGHI");
  write("update_request", "subdirectory", u16(0x000B) + rec + text("C:\\TOOLS\\UPDATE.EXE"));
  write("update_request", "root", u16(0x8001) + rec + text("C:\\UPDATE.EXE"));
  write("update_request", "short_name", u16(0x0020) + rec + text("c:\\update~1.exe"));
  write("update_request", "own_copy",
        u16(0) + placeOffset(1, "UPDATE") + text("C:\\UPDATE\\UPDATE.EXE"));
}

void stringSeeds() {
  using namespace fuzz::stringop;  // the String interpreter's opcodes
  // The driver's path handling: "C:\TOOLS\UPDATE.EXE" after ":" and "\".
  write("string", "paths",
        Bytes{CString, 0} + piece(text("C:\\TOOLS\\UPDATE.EXE")) + Bytes{CString, 1} +
            piece(text(":")) + Bytes{CString, 2} + piece(text("\\")) +
            Bytes{AfterKey, 0, 1, 3, AfterKey, 0, 2, 3, Find, 0, 2, 1, Compare, 0, 3});
  // Formatting into a capacity String, trimming, concatenation and search.
  write("string", "format",
        Bytes{Capacity, 0} + u16(512) + Bytes{CString, 1} + piece(text("  P2.05 \t")) +
            Bytes{Format, 2, 1, 1} + u32(2016) + u32(0x09000003) + Bytes{'P', 1} +
            Bytes{Trim, 3, 1, 2, Concat, 0, 3, 2, Find, 0, 3, 0, Output, 0});
  // Buffers with NULs, erasing, numbers read back.
  write("string", "numbers",
        Bytes{Buffer, 0} + piece(text(std::string("0x1aF\0zz", 8))) + Bytes{8} + Bytes{Parse, 0} +
            u32(7) + Bytes{CString, 1} + piece(text("010")) + Bytes{Parse, 1} + u32(7) +
            Bytes{Erase, 1} + u16(2) + u16(1) + Bytes{Radix, 2, 14} + u32(0xFFFF) +
            Bytes{1, Numbers, 3} + u32(74565) + Bytes{2, 4});
  write("string", "delimiters",
        Bytes{CString, 0} + piece(text("a<b>c,d,")) + Bytes{Between, 0, '<', '>'} +
            Bytes{AfterChar, 0, ',', 1, 0, FirstToken, 0, ',', 1} + Bytes{Input, 0} +
            piece(text("xy\nz")) + Bytes{At, 0, 1, 'Q'});
}

void updateFacilitySeeds() {
  Bytes file = shipped(record("DEMO-BOARD", "P2.10"));
  Bytes header = {2, 0x0B, 0x00, 0, 0x17, 0x02, 0, 0, 0};  // place offset 217h: the image
  auto request = [&](const std::string& path) {
    Bytes r = header;
    for (char c : path) r = r + Bytes{uint8_t(c), 0};
    r[3] = uint8_t(r.size());
    return r;
  };
  Bytes one = Bytes{0} + u16(uint16_t(file.size())) + file;
  write("update_facility", "applied", Bytes{0, 1} + one + Bytes{0} + request("\\UPDATE.EXE"));
  Bytes other = shipped(record("OTHER", "P2.10"));
  write("update_facility", "other_model",
        Bytes{3, 1, 2} + u16(uint16_t(other.size())) + other + Bytes{2} + request("\\X"));
  write("update_facility", "cut_header", Bytes{0, 0, 0} + Bytes{2, 0, 0, 9, 0});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  outDir = argv[1];
  mkdir(outDir.c_str(), 0755);
  imageScanSeeds();
  shippedFileSeeds();
  boardFileSeeds();
  acpiWalkSeeds();
  biosInfoSeeds();
  updateRequestSeeds();
  stringSeeds();
  updateFacilitySeeds();
  return 0;
}
