#include "board_record.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <toml++/toml.h>
#include <vector>

#include "tools/common/input_file.h"

namespace pack {
namespace {

const uint32_t RomBase = 0xE0000;   // the ROM area the program searches
const uint32_t RomSize = 0x20000;   // up to and including FFFFFh
const uint32_t DefaultRecordAddress = 0xF8000;

// "12" -> 12: one to three digits, at most 255.
bool parseByte(const std::string& s, uint8_t& out) {
  if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned v = static_cast<unsigned>(std::stoul(s));
  out = static_cast<uint8_t>(v);
  return v <= 255;
}

bool parseMajorMinor(const std::string& s, uint8_t& major, uint8_t& minor) {
  size_t dot = s.find('.');
  return dot != std::string::npos && parseByte(s.substr(0, dot), major) && parseByte(s.substr(dot + 1), minor);
}

// The record as a board file's [firmware] fields give it, by the board
// file's rules: a model of up to 32 bytes; a version of a phase letter,
// major, '.', minor and an optional revision letter; a minimum major '.'
// minor. The date only shows; one that does not read stays 0/0/0.
bool recordFromFields(const std::string& model, const std::string& version, const std::string& date,
                      const std::string& minVersion, BiosInfoRecord& r, std::string& error) {
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.Signature, BiosInfoSignature, sizeof r.Signature);
  r.Version = 2;
  r.Size = sizeof r;
  if (model.size() > sizeof r.ModelName) {
    error = "firmware.model: longer than 32 characters";
    return false;
  }
  std::memcpy(r.ModelName, model.data(), model.size());
  size_t end = version.size();
  if (end > 0 && !(version[end - 1] >= '0' && version[end - 1] <= '9')) r.Revison = version[--end];
  if (end < 1 || !parseMajorMinor(version.substr(1, end - 1), r.MajorVersion, r.MinorVersion)) {
    error = "firmware.version \"" + version + "\" is not like P2.05 or P2.05B";
    return false;
  }
  r.PhaseCode = version[0];
  unsigned year = 0, month = 0, day = 0;
  if (std::sscanf(date.c_str(), "%u/%u/%u", &year, &month, &day) == 3 && year <= 0xFFFF && month <= 0xFF && day <= 0xFF) {
    r.Year = static_cast<uint16_t>(year);
    r.Month = static_cast<uint8_t>(month);
    r.Day = static_cast<uint8_t>(day);
  }
  if (!parseMajorMinor(minVersion, r.MinMajor, r.MinMinor)) {
    error = "firmware.min_version \"" + minVersion + "\" is not like 2.00";
    return false;
  }
  sealBiosInfoRecord(&r);
  return true;
}

// A capture that BOARDCAP.EXE wrote is a folder with its board file in it;
// the names in it are DOS names, matched without regard to case.
const char CaptureBoardFile[] = "BOARD.TOM";

std::string pathIn(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  std::string path = folder + "/" + name;
  struct stat st;
  if (stat(path.c_str(), &st) == 0 || name.find('/') != std::string::npos) return path;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (strcasecmp(e->d_name, name.c_str()) == 0) {
        path = folder + "/" + e->d_name;
        break;
      }
    }
    closedir(dir);
  }
  return path;
}

std::string textKey(const toml::table& t, const char* key, const char* fallback, std::string& error) {
  const toml::node* n = t.get(key);
  if (!n) return fallback;
  if (!n->is_string()) error = std::string("firmware.") + key + " must be a string";
  return n->value_or(std::string());
}

bool address(const toml::table& t, const char* key, const std::string& where, uint32_t& value, std::string& error) {
  const toml::node* n = t.get(key);
  if (!n) return false;
  std::optional<int64_t> v = n->value<int64_t>();
  if (!v || *v < 0 || *v > 0xFFFFFFFFll) {
    error = where + key + " must be an integer from 0 to 0xFFFFFFFF";
    return false;
  }
  value = static_cast<uint32_t>(*v);
  return true;
}

bool place(std::vector<uint8_t>& rom, const toml::table& root, const std::string& folder, std::string& error) {
  const toml::array* regions = root["memory"].as_array();
  if (!regions) return true;
  for (const toml::node& n : *regions) {
    const toml::table* m = n.as_table();
    const toml::value<std::string>* file = m ? m->get_as<std::string>("file") : nullptr;
    uint32_t at = 0;
    if (!file || !address(*m, "address", "memory.", at, error)) {
      if (error.empty()) error = "[[memory]] needs address and file";
      return false;
    }
    const std::string& name = file->get();
    std::vector<uint8_t> bytes;
    std::string path = pathIn(folder, name);
    if (!tool::readInput(path, bytes, error)) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
      uint64_t a = static_cast<uint64_t>(at) + i;
      if (a >= RomBase && a < RomBase + RomSize) rom[a - RomBase] = bytes[i];
    }
  }
  return true;
}

}  // namespace

bool readBoardRecord(const std::string& given, BoardRecord& board, std::string& error) {
  struct stat st;
  const bool capture = stat(given.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  const std::string path = capture ? pathIn(given, CaptureBoardFile) : given;
  std::string text;
  if (!tool::readInputText(path, text, error)) return false;
  size_t slash = path.rfind('/');
  if (!boardRecordOf(text, slash == std::string::npos ? "." : path.substr(0, slash), board, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool boardRecordOf(const std::string& text, const std::string& folder, BoardRecord& board, std::string& error) {
  board = BoardRecord();
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& e) {
    std::ostringstream s;
    s << "line " << e.source().begin.line << ": " << tool::oneLine(std::string(e.description()));
    error = s.str();
    return false;
  }
  std::vector<uint8_t> rom(RomSize, 0xFF);  // erased flash
  if (const toml::table* f = root["firmware"].as_table()) {
    std::string model = textKey(*f, "model", "", error);
    std::string version = textKey(*f, "version", "P2.05", error);
    std::string date = textKey(*f, "date", "2016/03/09", error);
    std::string minVersion = textKey(*f, "min_version", "2.00", error);
    uint32_t at = DefaultRecordAddress;
    if (error.empty()) address(*f, "record_address", "firmware.", at, error);
    BiosInfoRecord record;
    if (error.empty() && (at < RomBase || at > RomBase + RomSize - sizeof record))
      error = "firmware.record_address must lie in E0000h..FFFC0h";
    if (error.empty()) recordFromFields(model, version, date, minVersion, record, error);
    if (!error.empty()) return false;
    std::memcpy(&rom[at - RomBase], &record, sizeof record);
  }
  if (!place(rom, root, folder, error)) return false;
  for (uint32_t at = 0; at + sizeof(BiosInfoRecord) <= RomSize; ++at) {
    if (!isValidBiosInfoRecord(&rom[at])) continue;
    BiosInfoRecord record;
    std::memcpy(&record, &rom[at], sizeof record);
    board.record = record;
    board.address = RomBase + at;
    break;
  }
  return true;
}

}  // namespace pack
