// Variable store, its file, and the text forms of GUIDs, data and names.
#include "sim/fw/variables.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/common/input_file.h"
#include "tools/common/output_file.h"

namespace sim {

// A linear search; the pair of name and GUID is the key, and set keeps that pair unique.
const Variable* VariableStore::find(const std::u16string& name, const Guid& guid) const {
  for (const Variable& v : variables_)
    if (v.name == name && v.guid == guid) return &v;
  return nullptr;
}

// A match is replaced whole, attributes included, and keeps its position; a new variable is
// appended.
void VariableStore::set(const Variable& variable) {
  for (Variable& v : variables_) {
    if (v.name == variable.name && v.guid == variable.guid) {
      v = variable;
      return;
    }
  }
  variables_.push_back(variable);
}

// Removes the first match only; returns false when there is none.
bool VariableStore::remove(const std::u16string& name, const Guid& guid) {
  for (auto it = variables_.begin(); it != variables_.end(); ++it) {
    if (it->name == name && it->guid == guid) {
      variables_.erase(it);
      return true;
    }
  }
  return false;
}

std::string guidText(const Guid& g) {
  // The first three fields are little-endian numbers, the last two bytes as stored.
  char s[37];
  // Bytes 00 01 .. 0F give "03020100-0504-0706-0809-0A0B0C0D0E0F"; its 36 characters and the NUL
  // fill s.
  std::snprintf(s, sizeof s, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                g[3], g[2], g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12],
                g[13], g[14], g[15]);
  return s;
}

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool parseGuid(const std::string& text, Guid& g) {
  // Byte order in memory for each text position pair.
  static const int Order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  if (text.size() != 36) return false;
  std::string digits;
  for (size_t i = 0; i < text.size(); ++i) {
    // Dashes must sit exactly at 8, 13, 18 and 23 and nowhere else, which leaves 32 digits.
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (text[i] == '-')) return false;
    if (!dash) digits += text[i];
  }
  for (int i = 0; i < 16; ++i) {
    int hi = hexDigit(digits[2 * i]), lo = hexDigit(digits[2 * i + 1]);
    // Either letter case is accepted; on a bad digit, g may already be partly written.
    if (hi < 0 || lo < 0) return false;
    g[Order[i]] = uint8_t(hi * 16 + lo);
  }
  return true;
}

std::string hexText(const uint8_t* data, size_t size) {
  static const char Digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < size; ++i) {
    // Lowercase, two digits per byte, high nibble first.
    s += Digits[data[i] >> 4];
    s += Digits[data[i] & 15];
  }
  return s;
}

bool parseHex(const std::string& text, std::vector<uint8_t>& out) {
  if (text.size() % 2) return false;
  // An empty text gives an empty out and true; on failure, out holds the bytes parsed so far.
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(uint8_t(hi * 16 + lo));
  }
  return true;
}

std::string narrowName(const std::u16string& name) {
  std::string s;
  for (char16_t c : name) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      s += char(c);
    } else {
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04X", unsigned(c));
      s += e;
    }
  }
  return s;
}

std::u16string widenName(const std::string& name) {
  std::u16string s;
  // Each byte becomes one unit, without UTF-8 decoding: byte E9h becomes U+00E9.
  for (unsigned char c : name) s += char16_t(c);
  return s;
}

namespace {
std::u16string parseName(const std::string& text) {
  std::u16string s;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 5 < text.size() && text[i + 1] == 'u') {
      s += char16_t(std::stoul(text.substr(i + 2, 4), nullptr, 16));
      i += 5;
    } else {
      s += char16_t(static_cast<unsigned char>(text[i]));
    }
  }
  return s;
}
}  // namespace

bool loadNvram(const std::string& path, NvramState& state, std::string& error) {
  // Reset first, so a missing file leaves nothing from an earlier call; on a parse failure, the
  // variables read before it remain in state.
  state = NvramState();
  std::ifstream in(path);
  if (!in) return true;  // no file yet: nothing stored
  uint64_t size = 0;  // a store is a small text: a huge file is refused before it is read
  if (!tool::checkInputSize(path, tool::TextLimit, size, error)) return false;
  try {
    nlohmann::json j = nlohmann::json::parse(in);
    // A missing variables key reads as empty; at() throws for a missing field and get throws for a
    // wrong type, and both are reported with the path below.
    for (const auto& jv : j.value("variables", nlohmann::json::array())) {
      Variable v;
      v.name = parseName(jv.at("name").get<std::string>());
      if (!parseGuid(jv.at("guid").get<std::string>(), v.guid)) throw std::runtime_error("bad GUID");
      v.attributes = jv.at("attributes").get<uint32_t>();
      if (!parseHex(jv.at("data").get<std::string>(), v.data)) throw std::runtime_error("bad data");
      state.variables.push_back(v);
    }
    if (j.contains("firmwareRecord")) {
      std::vector<uint8_t> record;
      // 128 hex digits, the 64-byte record.
      if (!parseHex(j["firmwareRecord"].get<std::string>(), record) || record.size() != 64)
        throw std::runtime_error("bad firmware record");
      state.firmwareRecord = record;
    }
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  return true;
}

bool saveNvram(const std::string& path, const NvramState& state, std::string& error) {
  nlohmann::json j;
  // The array is written even when empty, while firmwareRecord is written only when present,
  // matching what loadNvram accepts.
  j["variables"] = nlohmann::json::array();
  for (const Variable& v : state.variables) {
    j["variables"].push_back({{"name", narrowName(v.name)},
                              {"guid", guidText(v.guid)},
                              {"attributes", v.attributes},
                              {"data", hexText(v.data.data(), v.data.size())}});
  }
  if (state.firmwareRecord) j["firmwareRecord"] = hexText(state.firmwareRecord->data(), state.firmwareRecord->size());
  // Two-space indent and a final newline.
  std::string text = j.dump(2) + "\n";
  return tool::writeOutput(path, std::vector<uint8_t>(text.begin(), text.end()), error);
}

}  // namespace sim
