// Preparing and running one case of the whole program in pcsim.
#include "pcsim_case.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "support/program_run.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

const size_t PlaceOffsetSize = 23;
const size_t ValueAt = 8;       // Place_Offset.Value
const size_t ImageNameAt = 12;  // Place_Offset.ImageName
const size_t ImageNameSize = 11;

// The tool must succeed: a failure here is a fault of the case, not of the program.
void pack(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {PENNARO_PACK};
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::ProgramRun run = testsupport::runProgram(argv);
  if (run.exitCode != 0) throw std::runtime_error("pennaro-pack failed: " + run.err);
}

// File offset of the end of the load image, as the MZ header declares it.
size_t loadImageEnd(const Bytes& exe) {
  if (exe.size() < 6 || exe[0] != 'M' || exe[1] != 'Z') throw std::runtime_error("not an MZ file");
  size_t lastPage = exe[2] | exe[3] << 8;  // bytes in the last 512-byte page, 0 for a full one
  size_t pages = exe[4] | exe[5] << 8;
  return pages * 512 - (lastPage ? 512 - lastPage : 0);
}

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
  if (b.freeBytes || b.readErrorInImage || !b.readOnly.empty()) {
    t += "[disk]\n";
    if (b.freeBytes) t += "free_bytes = " + std::to_string(*b.freeBytes) + "\n";
    if (b.readErrorInImage) t += "read_error_at = " + std::to_string(imageOffset + *b.readErrorInImage) + "\n";
    if (!b.readOnly.empty()) {
      t += "read_only = [";
      for (const std::string& p : b.readOnly) t += "'" + p + "', ";  // literal strings: no escapes
      t += "]\n";
    }
  }
  return t;
}

std::map<std::string, Bytes> rootFiles(const std::string& root) {
  std::map<std::string, Bytes> files;
  for (const fs::directory_entry& e : fs::directory_iterator(root))
    if (e.is_regular_file()) files[e.path().filename().string()] = testsupport::readBytes(e.path().string());
  return files;
}

// The DOS path's directories and file name, as host path pieces.
std::vector<std::string> dosParts(const std::string& dosPath) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : dosPath.substr(dosPath.find(':') + 1)) {
    if (c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

}  // namespace

Outcome runScenario(const Scenario& s, const std::string& work) {
  Outcome o;
  const ShippedSpec& f = s.file;
  const std::string image = work + "/image.bin", packed = work + "/packed.exe";
  pack({"make-image", "--output", image, "--size", "16K", "--model", f.image.model, "--version", f.image.version,
        "--date", "2017/01/02", "--min-version", f.image.minVersion, "--fill", "noise"});
  if (f.placeOffset) {
    pack({"--exe", PENNARO_EXE, "--image", image, "--name", "PACKED", "--output", packed});
    o.program = testsupport::readBytes(packed);
    size_t at = loadImageEnd(o.program);
    if (o.program.size() < at + PlaceOffsetSize || std::memcmp(&o.program[at], "$OFFSET$", 8) != 0)
      throw std::runtime_error("no Place_Offset record behind the load image");
    if (f.value) {
      for (int i = 0; i < 4; ++i) o.program[at + ValueAt + i] = uint8_t(*f.value >> (8 * i));
    }
    std::memset(&o.program[at + ImageNameAt], 0, ImageNameSize);
    std::memcpy(&o.program[at + ImageNameAt], f.imageName.data(), std::min(f.imageName.size(), ImageNameSize));
    o.value.assign(o.program.begin() + at + ValueAt, o.program.begin() + at + ValueAt + 4);
    o.imageOffset = uint32_t(at + PlaceOffsetSize);
  } else {
    o.program = testsupport::readBytes(PENNARO_EXE);
    o.imageOffset = uint32_t(o.program.size());
    Bytes img = testsupport::readBytes(image);
    o.program.insert(o.program.end(), img.begin(), img.end());
  }

  const std::string drive = work + "/drive";
  std::vector<std::string> parts = dosParts(s.program);
  fs::path host = drive;
  for (size_t i = 0; i + 1 < parts.size(); ++i) host /= parts[i];
  fs::create_directories(host);
  const std::string programFile = (host / parts.back()).string();
  testsupport::writeBytes(programFile, o.program);
  for (const auto& [name, bytes] : s.rootFiles) testsupport::writeBytes(drive + "/" + name, bytes);
  o.rootBefore = rootFiles(drive);

  testsupport::writeText(work + "/board.toml", boardText(s.board, o.imageOffset));
  std::vector<std::string> argv = {PCSIM, "--board", work + "/board.toml", "--drive", drive,
                                   "--report", work + "/report.json"};
  if (!s.keys.empty()) argv.insert(argv.end(), {"--keys", s.keys});
  if (!s.nvram.empty()) argv.insert(argv.end(), {"--nvram", s.nvram});
  argv.push_back("--");
  argv.push_back(s.program);
  argv.insert(argv.end(), s.options.begin(), s.options.end());
  testsupport::ProgramRun pcsim = testsupport::runProgram(argv);
  o.status = pcsim.exitCode;
  o.echo = pcsim.out;
  o.log = pcsim.err;
  o.report = nlohmann::json::parse(testsupport::readText(work + "/report.json"), nullptr, false);
  if (o.report.is_discarded()) o.report = nullptr;
  if (o.report.is_object()) o.stdoutLines = testsupport::splitLines(o.report.value("stdout", ""));
  o.programAfter = testsupport::readBytes(programFile);
  o.rootAfter = rootFiles(drive);
  return o;
}

std::string nestedProgramPath(size_t length) {
  const std::string name = "\\UPDATE.EXE";
  std::string path = "C:";
  // Directories of up to eight letters, each shorter when needed to leave
  // at least one letter for the last.
  size_t left = length - path.size() - name.size();  // "\" and letters still to place
  while (left > 9) {
    size_t part = std::min<size_t>(9, left - 2);
    path += "\\" + std::string(part - 1, 'D');
    left -= part;
  }
  path += "\\" + std::string(left - 1, 'D') + name;
  if (path.size() != length) throw std::logic_error("no DOS path of " + std::to_string(length) + " characters");
  return path;
}

std::string requestHex(uint16_t flags, const Bytes& value, const std::string& requestPath) {
  Bytes r = {2, uint8_t(flags), uint8_t(flags >> 8), uint8_t(9 + 2 * requestPath.size())};
  r.insert(r.end(), value.begin(), value.end());
  r.push_back(0);
  for (char c : requestPath) {
    r.push_back(uint8_t(c));
    r.push_back(0);
  }
  std::string hex;
  char b[3];
  for (uint8_t x : r) {
    std::snprintf(b, sizeof b, "%02x", x);
    hex += b;
  }
  return hex;
}

}  // namespace e2e
