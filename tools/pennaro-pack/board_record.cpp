#include "board_record.h"

#include <cstring>
#include <sstream>
#include <toml++/toml.h>
#include <vector>

#include "record_fields.h"
#include "tools/common/input_file.h"

namespace pack {
namespace {

const uint32_t RomBase = 0xE0000;   // the ROM area the program searches
const uint32_t RomSize = 0x20000;   // up to and including FFFFFh
const uint32_t DefaultRecordAddress = 0xF8000;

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
    std::string path = !name.empty() && name[0] == '/' ? name : folder + "/" + name;
    if (!tool::readInput(path, bytes, error)) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
      uint64_t a = static_cast<uint64_t>(at) + i;
      if (a >= RomBase && a < RomBase + RomSize) rom[a - RomBase] = bytes[i];
    }
  }
  return true;
}

}  // namespace

bool readBoardRecord(const std::string& path, BoardRecord& board, std::string& error) {
  board = BoardRecord();
  std::string text;
  if (!tool::readInputText(path, text, error)) return false;
  toml::table root;
  try {
    root = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    std::ostringstream s;
    s << path << ": line " << e.source().begin.line << ": " << e.description();
    error = s.str();
    return false;
  }
  std::vector<uint8_t> rom(RomSize, 0xFF);  // erased flash
  if (const toml::table* f = root["firmware"].as_table()) {
    RecordFields fields;
    fields.model = textKey(*f, "model", "", error);
    fields.version = textKey(*f, "version", "P2.05", error);
    fields.date = textKey(*f, "date", "2016/03/09", error);
    fields.minVersion = textKey(*f, "min_version", "2.00", error);
    uint32_t at = DefaultRecordAddress;
    if (error.empty()) address(*f, "record_address", "firmware.", at, error);
    BiosInfoRecord record;
    if (error.empty() && (at < RomBase || at > RomBase + RomSize - sizeof record))
      error = "firmware.record_address must lie in E0000h..FFFC0h";
    if (error.empty() && !buildRecord(fields, record, error)) error = "firmware: " + error;
    if (!error.empty()) {
      error = path + ": " + error;
      return false;
    }
    std::memcpy(&rom[at - RomBase], &record, sizeof record);
  }
  size_t slash = path.rfind('/');
  if (!place(rom, root, slash == std::string::npos ? "." : path.substr(0, slash), error)) {
    error = path + ": " + error;
    return false;
  }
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
