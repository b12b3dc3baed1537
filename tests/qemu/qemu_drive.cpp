// qemu-drive: the boot disk of the QEMU runs, and what a run left on it.
//   qemu-drive make --boot QBOOT.BIN --drive DIR --output DISK.IMG
//                   [--run 'C:\PATH\PROG.EXE ARGS']... [--keys TEXT] [--room BYTES]
//   qemu-drive extract DISK.IMG DIR [--changed]
// make: the boot sector and loader, then the folder DIR as drive C: (every
// file and folder under it, names upper-cased; a file without write
// permission is read-only), the commands in order and the keys typed before
// them (as pcsim's --keys: "\r" Enter, "\e" Escape). The drive leaves room
// bytes free for what the programs write (sparse). extract: the drive's
// files after the run into DIR (only those the run created or wrote, with
// --changed), one line per file on standard output ("PATH BYTES", and
// "changed" behind those). A name already in DIR in another case is used as
// it is; a new one takes the drive's upper case, as pcsim creates files.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "drive_layout.h"

namespace fs = std::filesystem;

namespace {

const char Usage[] =
    "usage: qemu-drive make --boot QBOOT.BIN --drive DIR --output DISK.IMG\n"
    "                       [--run 'C:\\PATH\\PROG.EXE ARGS']... [--keys TEXT] [--room BYTES]\n"
    "       qemu-drive extract DISK.IMG DIR [--changed]\n";

const uint64_t DefaultRoom = 16u << 20;

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "qemu-drive: " << message << "\n";
  std::exit(2);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void setText(char* field, size_t size, const std::string& text, const std::string& what) {
  if (text.size() >= size) fail(what + " is longer than " + std::to_string(size - 1) + " characters: " + text);
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size());
}

// "C:\TOOLS\UPDATE.EXE /C" -> path "\TOOLS\UPDATE.EXE", tail " /C".
qdrive::Command command(const std::string& line) {
  size_t blank = line.find(' ');
  std::string path = upper(line.substr(0, blank));
  std::string tail = blank == std::string::npos ? "" : line.substr(blank);
  if (path.size() >= 2 && path[1] == ':') {
    if (path[0] != 'C') fail("only drive C: exists: " + line);
    path = path.substr(2);
  }
  if (path.empty() || path[0] != '\\') path = "\\" + path;
  qdrive::Command c{};
  setText(c.Path, sizeof c.Path, path, "the program path");
  if (tail.size() > qdrive::TailBytes - 1) fail("the command tail is longer than 126 characters: " + tail);
  c.TailLength = static_cast<uint8_t>(tail.size());
  std::memcpy(c.Tail, tail.data(), tail.size());
  return c;
}

// As a PC keyboard's BIOS reports keys: scan code << 8 | character.
uint16_t keyCode(char c) {
  static const char* const rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2C};  // scan code of each row's first key
  char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  uint8_t scan = 0;
  for (int r = 0; r < 4; ++r)
    if (const char* p = std::strchr(rows[r], l); p != nullptr && l != 0) scan = static_cast<uint8_t>(first[r] + (p - rows[r]));
  if (c == ' ') scan = 0x39;
  return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(c));
}

std::vector<uint16_t> keyCodes(const std::string& text) {
  const uint16_t enter = 0x1C0D, escape = 0x011B;
  std::vector<uint16_t> keys;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char e = text[++i];
      keys.push_back(e == 'r' || e == 'n' ? enter : e == 'e' ? escape : keyCode(e));
    } else {
      keys.push_back(c == '\r' || c == '\n' ? enter : keyCode(c));
    }
  }
  return keys;
}

std::vector<char> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) fail("cannot read " + p.string());
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

int make(const std::vector<std::string>& args) {
  std::string boot, drive, output, keys;
  uint64_t room = DefaultRoom;
  qdrive::Directory dir{};
  std::memcpy(dir.Magic, qdrive::Magic, sizeof dir.Magic);
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) fail(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--boot") boot = v;
    else if (a == "--drive") drive = v;
    else if (a == "--output") output = v;
    else if (a == "--keys") keys = v;
    else if (a == "--room") room = std::stoull(v);
    else if (a == "--run") {
      if (dir.Commands == qdrive::MaxCommands) fail("at most 4 commands");
      dir.Run[dir.Commands++] = command(v);
    } else {
      fail("unknown option " + a);
    }
  }
  if (boot.empty() || drive.empty() || output.empty()) fail(std::string("missing options\n") + Usage);
  std::vector<uint16_t> codes = keyCodes(keys);
  if (codes.size() > qdrive::MaxKeys) fail("at most 15 keys fit the BIOS's keyboard buffer");
  dir.KeyCount = static_cast<uint8_t>(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) dir.Keys[i] = codes[i];

  std::vector<char> loader = readFile(boot);
  if (loader.size() > qdrive::DriveLba * qdrive::SectorBytes) fail("the loader runs into the drive: " + boot);

  // Folders before their files, in name order, so the disk is the same each time.
  std::vector<fs::path> entries;
  for (const auto& e : fs::recursive_directory_iterator(drive)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end());
  std::vector<std::vector<char>> contents;
  uint32_t sector = qdrive::DirectorySectors;
  for (const fs::path& p : entries) {
    if (dir.Files == qdrive::MaxFiles) fail("more than 64 files and folders in " + drive);
    qdrive::Entry& e = dir.File[dir.Files++];
    std::string dosPath = "\\" + upper(fs::relative(p, drive).string());
    for (char& c : dosPath) c = c == '/' ? '\\' : c;
    setText(e.Path, sizeof e.Path, dosPath, "the path");
    contents.emplace_back();
    if (fs::is_directory(p)) {
      e.Attributes = qdrive::AttrDirectory;
      continue;
    }
    contents.back() = readFile(p);
    e.Bytes = static_cast<uint32_t>(contents.back().size());
    e.Sector = sector;
    sector += qdrive::sectorsFor(e.Bytes);
    if ((fs::status(p).permissions() & fs::perms::owner_write) == fs::perms::none) e.Attributes = qdrive::AttrReadOnly;
  }
  dir.Sectors = sector + static_cast<uint32_t>(qdrive::sectorsFor(static_cast<uint32_t>(room)));

  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  if (!out) fail("cannot write " + output);
  out.write(loader.data(), static_cast<std::streamsize>(loader.size()));
  out.seekp(qdrive::DriveLba * qdrive::SectorBytes);
  out.write(reinterpret_cast<const char*>(&dir), sizeof dir);
  for (uint8_t i = 0; i < dir.Files; ++i) {
    if (contents[i].empty()) continue;
    out.seekp(static_cast<std::streamoff>(uint64_t{qdrive::DriveLba + dir.File[i].Sector} * qdrive::SectorBytes));
    out.write(contents[i].data(), static_cast<std::streamsize>(contents[i].size()));
  }
  out.close();
  fs::resize_file(output, uint64_t{qdrive::DriveLba + dir.Sectors} * qdrive::SectorBytes);  // sparse
  return 0;
}

// The host path of a DOS path below dir: each component matched without
// regard to case against what is there, else taken as it is.
fs::path hostPath(const fs::path& dir, const std::string& dosPath) {
  fs::path at = dir;
  size_t from = 1;
  while (from <= dosPath.size()) {
    size_t end = dosPath.find('\\', from);
    if (end == std::string::npos) end = dosPath.size();
    std::string part = dosPath.substr(from, end - from);
    if (part.empty() || part == "." || part == "..") fail("a bad path on the drive: " + dosPath);
    fs::path next = at / part;
    if (fs::is_directory(at))
      for (const auto& e : fs::directory_iterator(at))
        if (upper(e.path().filename().string()) == part) next = e.path();
    at = next;
    from = end + 1;
  }
  return at;
}

int extract(const std::vector<std::string>& args) {
  bool changedOnly = args.size() == 5 && args[4] == "--changed";
  if (args.size() != 4 && !changedOnly) fail(std::string("extract needs DISK.IMG and DIR\n") + Usage);
  std::ifstream in(args[2], std::ios::binary);
  qdrive::Directory dir{};
  in.seekg(qdrive::DriveLba * qdrive::SectorBytes);
  if (!in.read(reinterpret_cast<char*>(&dir), sizeof dir) ||
      std::memcmp(dir.Magic, qdrive::Magic, sizeof dir.Magic) != 0 || dir.Files > qdrive::MaxFiles)
    fail("no drive in " + args[2]);
  fs::path to = args[3];
  fs::create_directories(to);
  for (uint8_t i = 0; i < dir.Files; ++i) {
    const qdrive::Entry& e = dir.File[i];
    std::string path(e.Path, strnlen(e.Path, sizeof e.Path));
    if (path.size() < 2 || path[0] != '\\') fail("a bad path on the drive: " + path);
    if (e.Attributes & qdrive::AttrDirectory) {
      if (!changedOnly) fs::create_directories(hostPath(to, path));
      continue;
    }
    if (changedOnly && !e.Changed) continue;
    std::vector<char> bytes(e.Bytes);
    in.seekg(static_cast<std::streamoff>(uint64_t{qdrive::DriveLba + e.Sector} * qdrive::SectorBytes));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) fail("the drive ends inside " + path);
    fs::path host = hostPath(to, path);
    fs::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) fail("cannot write " + host.string());
    std::cout << path << " " << e.Bytes << (e.Changed ? " changed" : "") << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() >= 2 && args[1] == "make") return make(args);
  if (args.size() >= 2 && args[1] == "extract") return extract(args);
  std::cerr << Usage;
  return 2;
}
