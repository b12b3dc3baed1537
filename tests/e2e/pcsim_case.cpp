// Preparing and running one case of the whole program in pcsim.
#include "pcsim_case.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

namespace {

const size_t PlaceOffsetSize = 23;
const size_t ValueAt = 8;       // Place_Offset.Value
const size_t ImageNameAt = 12;  // Place_Offset.ImageName
const size_t ImageNameSize = 11;

// Runs argv with standard output and standard error into files; the exit
// status, or -1 when the program did not end by itself.
int run(const std::vector<std::string>& argv, const std::string& out, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string text(const std::string& path) {
  Bytes b = readFile(path);
  return std::string(b.begin(), b.end());
}

// The tool must succeed: a failure here is a fault of the case, not of the program.
void pack(const std::vector<std::string>& args, const std::string& work) {
  std::vector<std::string> argv = {PENNARO_PACK};
  argv.insert(argv.end(), args.begin(), args.end());
  if (run(argv, work + "/pack.out", work + "/pack.err") != 0)
    throw std::runtime_error("pennaro-pack failed: " + text(work + "/pack.err"));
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
    if (e.is_regular_file()) files[e.path().filename().string()] = readFile(e.path().string());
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

std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : s) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

WorkFolder::WorkFolder() {
  std::string pattern = (fs::temp_directory_path() / "pennaro-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Outcome runScenario(const Scenario& s, const std::string& work) {
  Outcome o;
  const ShippedSpec& f = s.file;
  const std::string image = work + "/image.bin", packed = work + "/packed.exe";
  pack({"make-image", "--output", image, "--size", "16K", "--model", f.image.model, "--version", f.image.version,
        "--date", "2017/01/02", "--min-version", f.image.minVersion, "--fill", "noise"},
       work);
  if (f.placeOffset) {
    pack({"--exe", PENNARO_EXE, "--image", image, "--name", "PACKED", "--output", packed}, work);
    o.program = readFile(packed);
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
    o.program = readFile(PENNARO_EXE);
    o.imageOffset = uint32_t(o.program.size());
    Bytes img = readFile(image);
    o.program.insert(o.program.end(), img.begin(), img.end());
  }

  const std::string drive = work + "/drive";
  std::vector<std::string> parts = dosParts(s.program);
  fs::path host = drive;
  for (size_t i = 0; i + 1 < parts.size(); ++i) host /= parts[i];
  fs::create_directories(host);
  const std::string programFile = (host / parts.back()).string();
  writeFile(programFile, o.program);
  for (const auto& [name, bytes] : s.rootFiles) writeFile(drive + "/" + name, bytes);
  o.rootBefore = rootFiles(drive);

  std::ofstream(work + "/board.toml") << boardText(s.board, o.imageOffset);
  std::vector<std::string> argv = {PCSIM, "--board", work + "/board.toml", "--drive", drive,
                                   "--report", work + "/report.json"};
  if (!s.keys.empty()) argv.insert(argv.end(), {"--keys", s.keys});
  if (!s.nvram.empty()) argv.insert(argv.end(), {"--nvram", s.nvram});
  argv.push_back("--");
  argv.push_back(s.program);
  argv.insert(argv.end(), s.options.begin(), s.options.end());
  o.status = run(argv, work + "/pcsim.out", work + "/pcsim.err");
  o.echo = text(work + "/pcsim.out");
  o.log = text(work + "/pcsim.err");
  o.report = nlohmann::json::parse(text(work + "/report.json"), nullptr, false);
  if (o.report.is_discarded()) o.report = nullptr;
  if (o.report.is_object()) o.stdoutLines = splitLines(o.report.value("stdout", ""));
  o.programAfter = readFile(programFile);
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
