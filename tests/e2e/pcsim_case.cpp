// Preparing and running one case of the whole program in pcsim.
#include "pcsim_case.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/mz_header.h"
#include "support/pack_run.h"
#include "support/pcsim_workspace.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The Place_Offset record is 23 bytes: an 8-byte "$OFFSET$" tag, a 4-byte value at offset 8, and
// an 11-byte image name at offset 12, so 12 + 11 ends the record exactly.
const size_t PlaceOffsetSize = 23;
const size_t ValueAt = 8;       // Place_Offset.Value
const size_t ImageNameAt = 12;  // Place_Offset.ImageName
const size_t ImageNameSize = 11;

// The tool must succeed: a failure here is a fault of the case, not of the program.
void mustPack(const testsupport::ProgramRun& run) {
  // Throwing stops the case with the tool's stderr attached, so a broken pack never looks like a
  // program result.
  if (run.exitCode != 0) throw std::runtime_error("pennaro-pack failed: " + run.err);
}

// File offset of the end of the load image, as the MZ header declares it.
size_t loadImageEnd(const Bytes& exe) {
  MzHeader header;
  // Only copies the header once the file holds enough bytes for it; a too-short file and a wrong
  // signature give the same error.
  if (exe.size() < sizeof header) throw std::runtime_error("not an MZ file");
  std::memcpy(&header, exe.data(), sizeof header);
  if (!isMzHeader(header)) throw std::runtime_error("not an MZ file");
  return mzLoadImageEnd(header);
}

// Builds the pcsim board description. A section is written only when the spec asks for something
// in it, so a default spec gives just the name, firmware-free board with the [smi] handler.
// imageOffset turns readErrorInImage, which is relative to the image, into a file offset: with
// imageOffset 1000 and readErrorInImage -4 the line is read_error_at = 996.
std::string boardText(const BoardSpec& b, uint32_t imageOffset) {
  // The record and the root pointer lie at the start of the ROM area, so
  // the program's searches end early and each run stays short; their cost
  // over the whole area is what the benchmark measures.
  std::string t = "name = \"e2e\"\n";
  if (b.record) {
    t += "[firmware]\nmodel = \"DEMO-BOARD\"\nversion = \"P2.05\"\ndate = \"2016/03/09\"\n"
         "min_version = \"2.00\"\nrecord_address = 0xE0000\n";
  }
  if (b.acpi) t += "[acpi]\nsmi_cmd = 0xB2\nrsdp_address = 0xE0040\n";
  t += "[smi]\nhandler = \"" + b.handler + "\"\n";
  // One [kbc] header covers both keys, written when either is needed.
  if (!b.kbc || b.kbcBusyReads) {
    t += "[kbc]\n";
    if (!b.kbc) t += "present = false\n";
    if (b.kbcBusyReads) t += "busy_reads = " + std::to_string(*b.kbcBusyReads) + "\n";
  }
  // Both A20 keys are always written together, so the one not asked for appears as false.
  if (b.fastA20Gate || b.biosA20)
    t += std::string("[a20]\nport92 = ") + (b.fastA20Gate ? "true" : "false") + "\nbios = " +
         (b.biosA20 ? "true" : "false") + "\n";
  if (b.freeBytes || b.readErrorInImage || !b.readOnly.empty() || b.blockMoveCache || b.writeBehind) {
    t += "[disk]\n";
    if (b.blockMoveCache) t += "block_move_cache = true\n";
    if (b.writeBehind) t += "write_behind = true\n";
    if (b.freeBytes) t += "free_bytes = " + std::to_string(*b.freeBytes) + "\n";
    if (b.readErrorInImage) t += "read_error_at = " + std::to_string(int64_t(imageOffset) + *b.readErrorInImage) + "\n";
    if (!b.readOnly.empty()) {
      t += "read_only = [";
      for (const std::string& p : b.readOnly) t += "'" + p + "', ";  // literal strings: no escapes
      t += "]\n";
    }
  }
  if (!b.devices.empty()) {
    t += "[dos]\ndevices = [";
    // Every entry, the last included, is followed by ", ", which TOML arrays accept.
    for (const std::string& d : b.devices) t += "'" + d + "', ";
    t += "]\n";
  }
  return t;
}

// Top-level regular files only, keyed by bare file name; subdirectories are not entered.
std::map<std::string, Bytes> rootFiles(const std::string& root) {
  std::map<std::string, Bytes> files;
  for (const fs::directory_entry& e : fs::directory_iterator(root))
    if (e.is_regular_file()) files[e.path().filename().string()] = testsupport::readBytes(e.path().string());
  return files;
}

// Walks the whole tree, keyed by path relative to root; a root that does not exist, such as an
// other drive never made, gives an empty map.
std::map<std::string, Bytes> allFiles(const std::string& root) {
  std::map<std::string, Bytes> files;
  if (!fs::exists(root)) return files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files[fs::relative(e.path(), root).string()] = testsupport::readBytes(e.path().string());
  return files;
}

}  // namespace

// Either patches the packed program's Place_Offset record or, without one, appends the raw image
// to the plain executable; then places the files, runs pcsim, and records drive contents before
// and after.
Outcome runScenario(const Scenario& s, const RunSetup& drives) {
  Outcome o;
  testsupport::PcsimWorkspace w(PCSIM);
  const ShippedSpec& f = s.file;
  const std::string image = w.dir() + "/image.bin", packed = w.dir() + "/packed.exe";
  mustPack(
      testsupport::makeImage(PENNARO_PACK, image, {f.image.model, f.image.version, f.image.minVersion, "16K", true}));
  if (f.placeOffset) {
    mustPack(testsupport::packShipped(PENNARO_PACK, PENNARO_EXE, image, "PACKED", packed));
    o.program = testsupport::readBytes(packed);
    // The record must start exactly at the end of the load image the MZ header declares.
    size_t at = loadImageEnd(o.program);
    if (o.program.size() < at + PlaceOffsetSize || std::memcmp(&o.program[at], "$OFFSET$", 8) != 0)
      throw std::runtime_error("no Place_Offset record behind the load image");
    std::optional<uint32_t> value = f.value;
    // Later settings override earlier ones: valueFromImage beats valuePastEnd, which beats value.
    // With a 5000-byte program and valuePastEnd 10, the value becomes 5010.
    if (f.valuePastEnd) value = uint32_t(o.program.size() + *f.valuePastEnd);
    if (f.valueFromImage) value = uint32_t(int64_t(at + PlaceOffsetSize) + *f.valueFromImage);
    if (value) {
      // Stored little-endian: 0x00012345 becomes 45 23 01 00.
      for (int i = 0; i < 4; ++i) o.program[at + ValueAt + i] = uint8_t(*value >> (8 * i));
    }
    // Zeroing first pads a short name with zeros; a name longer than 11 bytes is cut.
    std::memset(&o.program[at + ImageNameAt], 0, ImageNameSize);
    std::memcpy(&o.program[at + ImageNameAt], f.imageName.data(), std::min(f.imageName.size(), ImageNameSize));
    // Records the four value bytes as they now stand, whether or not they were changed.
    o.value.assign(o.program.begin() + at + ValueAt, o.program.begin() + at + ValueAt + 4);
    o.imageOffset = uint32_t(at + PlaceOffsetSize);
  } else {
    o.program = testsupport::readBytes(PENNARO_EXE);
    // Without a record, the image begins right where the executable ends.
    o.imageOffset = uint32_t(o.program.size());
    Bytes img = testsupport::readBytes(image);
    o.program.insert(o.program.end(), img.begin(), img.end());
  }

  // Drops the drive letter: "C:\UPDATE.EXE" gives "\UPDATE.EXE". With no colon, find gives npos,
  // npos + 1 wraps to 0, and the whole string is kept.
  const std::string dosName = s.program.substr(s.program.find(':') + 1);
  w.putBytes(dosName, o.program);
  for (const auto& [name, bytes] : s.rootFiles) w.putBytes(name, bytes);
  // Taken after the program and extra files are placed, so only changes made by the run show
  // against rootAfter.
  o.rootBefore = rootFiles(w.drive());

  std::vector<std::string> options;
  const std::string otherDrive = w.dir() + "/d";
  if (!s.otherDriveImageName.empty()) {
    // Starts from this program so the other drive's copy matches it byte for byte except for the
    // name.
    Bytes other = o.program;
    if (!drives.otherDriveVersion.empty()) {  // the same file packed around an image of another version
      const std::string otherImage = w.dir() + "/other.bin", otherPacked = w.dir() + "/other.exe";
      mustPack(testsupport::makeImage(PENNARO_PACK, otherImage,
                                      {f.image.model, drives.otherDriveVersion, f.image.minVersion, "16K", true}));
      mustPack(testsupport::packShipped(PENNARO_PACK, PENNARO_EXE, otherImage, "PACKED", otherPacked));
      other = testsupport::readBytes(otherPacked);
    }
    size_t at = o.imageOffset - PlaceOffsetSize;
    std::memset(&other[at + ImageNameAt], 0, ImageNameSize);
    std::memcpy(&other[at + ImageNameAt], s.otherDriveImageName.data(),
                std::min(s.otherDriveImageName.size(), ImageNameSize));
    // substr(1) drops the leading backslash so the path joins under the drive directory; the
    // remaining backslashes become host separators.
    std::string path = otherDrive + "/" + dosName.substr(1);
    std::replace(path.begin(), path.end(), '\\', '/');
    fs::create_directories(fs::path(path).parent_path());
    testsupport::writeBytes(path, other);
    options.insert(options.end(), {"--drive", "D=" + otherDrive});
    if (s.otherDriveCurrent) options.insert(options.end(), {"--current-drive", "D"});
  }
  if (drives.bootDrive != 'C') options.insert(options.end(), {"--boot-drive", std::string(1, drives.bootDrive)});
  // Taken after the other drive's file is written, so that file is part of the before state.
  o.otherDriveBefore = allFiles(otherDrive);
  if (!s.stdoutTo.empty()) options.insert(options.end(), {"--stdout", s.stdoutTo});
  if (!s.keys.empty()) options.insert(options.end(), {"--keys", s.keys});
  if (drives.keysAfterRead) options.insert(options.end(), {"--keys-after-read", std::to_string(drives.keysAfterRead)});
  if (!s.nvram.empty()) options.insert(options.end(), {"--nvram", s.nvram});
  testsupport::PcsimResult pcsim =
      w.run(w.writeBoard(boardText(s.board, o.imageOffset)), options, s.program, s.options);
  o.status = pcsim.status;
  o.echo = pcsim.out;
  o.log = pcsim.err;
  o.report = pcsim.report;
  // A report pcsim did not write as valid JSON becomes null, so only an object yields stdout
  // lines.
  if (o.report.is_discarded()) o.report = nullptr;
  if (o.report.is_object()) o.stdoutLines = testsupport::splitLines(o.report.value("stdout", ""));
  o.programAfter = testsupport::readBytes(w.hostPath(dosName));
  o.rootAfter = rootFiles(w.drive());
  o.otherDriveAfter = allFiles(otherDrive);
  return o;
}

// Builds a path of exactly length characters. For 30: "C:" and the 11-character name leave 17; one
// 8-letter directory takes 9, and a final "\" plus 7 letters fills the remaining 8.
std::string nestedProgramPath(size_t length) {
  const std::string name = "\\UPDATE.EXE";
  std::string path = "C:";
  // Directories of up to eight letters, each shorter when needed to leave
  // at least one letter for the last.
  size_t left = length - path.size() - name.size();  // "\" and letters still to place
  while (left > 9) {
    // Near the end this leaves at least 2 for the last directory: with left 10, part is 8, leaving
    // "\" and one letter.
    size_t part = std::min<size_t>(9, left - 2);
    path += "\\" + std::string(part - 1, 'D');
    left -= part;
  }
  path += "\\" + std::string(left - 1, 'D') + name;
  if (path.size() != length) throw std::logic_error("no DOS path of " + std::to_string(length) + " characters");
  return path;
}

std::string requestHex(uint16_t flags, const Bytes& value, const std::string& requestPath) {
  // The fourth byte counts 9 plus two per path character; an 11-character path gives 31 (0x1f).
  Bytes r = {2, uint8_t(flags), uint8_t(flags >> 8), uint8_t(9 + 2 * requestPath.size())};
  r.insert(r.end(), value.begin(), value.end());
  r.push_back(0);
  for (char c : requestPath) {
    r.push_back(uint8_t(c));
    // Each path character is followed by a zero byte, giving two bytes per character.
    r.push_back(0);
  }
  std::string hex;
  char b[3];
  for (uint8_t x : r) {
    // A buffer of 3 holds two hex digits and the terminator, so each byte yields exactly two
    // lowercase digits.
    std::snprintf(b, sizeof b, "%02x", x);
    hex += b;
  }
  return hex;
}

}  // namespace e2e
