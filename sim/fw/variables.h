// The firmware's variable store: variables named by UTF-16 text and a GUID,
// kept in a JSON file between runs together with the firmware record that
// the update facility last wrote.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using Guid = std::array<uint8_t, 16>;  // as laid out in memory

struct Variable {
  std::u16string name;
  Guid guid{};
  uint32_t attributes = 0;
  std::vector<uint8_t> data;
};

class VariableStore {
 public:
  const Variable* find(const std::u16string& name, const Guid& guid) const;
  void set(const Variable& variable);  // replaces one of the same name and GUID
  bool remove(const std::u16string& name, const Guid& guid);
  const std::vector<Variable>& all() const { return variables_; }
  void clear() { variables_.clear(); }

 private:
  std::vector<Variable> variables_;
};

// What the board keeps between runs.
struct NvramState {
  std::vector<Variable> variables;
  std::optional<std::vector<uint8_t>> firmwareRecord;  // 64 bytes flashed by an update
};

// A missing file is an empty state; a file that does not parse is an error.
bool loadNvram(const std::string& path, NvramState& state, std::string& error);
bool saveNvram(const std::string& path, const NvramState& state, std::string& error);

// Text forms used in files and reports.
std::string guidText(const Guid& guid);  // 4E2A7C31-9B08-4D5F-8E63-2A1C9F07D4B2
bool parseGuid(const std::string& text, Guid& guid);
std::string hexText(const uint8_t* data, size_t size);  // lower case, no separators
bool parseHex(const std::string& text, std::vector<uint8_t>& out);
std::string narrowName(const std::u16string& name);     // code units below 80h as ASCII, others as \uXXXX
std::u16string widenName(const std::string& name);      // each byte one code unit

}  // namespace sim
