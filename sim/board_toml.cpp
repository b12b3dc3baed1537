// Reading a board description from TOML into a BoardSpec.
#include "sim/board_toml.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>
#include <toml++/toml.h>

#include "sim/board_check.h"
#include "tools/common/host_folder.h"
#include "tools/common/input_file.h"

namespace sim {

namespace {

// Thrown by the readers below for any key, value or named file the board refuses; parseBoardText
// catches it and turns its text into the one-line error.
struct BadBoard : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Rejects keys outside the allowed set.
void onlyKeys(const toml::table& t, const std::string& where, std::set<std::string> allowed) {
  // Every key of the table is checked, subtables included, so an allowed set must also name the
  // subtables it holds, as pci lists device and cpu lists msr.
  for (auto&& [k, v] : t) {
    (void)v;
    // The message joins where and the key, so a misspelt key under [firmware] reads as unknown key
    // firmware.modle.
    if (!allowed.count(std::string(k.str()))) throw BadBoard("unknown key " + where + std::string(k.str()));
  }
}

// Reads an integer key as T, or returns fallback when the key is absent. A negative value, a value
// that is not an integer (a float or a string), or a value above max throws, so the cast to T
// loses nothing while max fits T. For example, device = 32 with max 31 is refused.
template <typename T>
T integer(const toml::table& t, const char* key, T fallback, const std::string& where, uint64_t max) {
  const toml::node* n = t.get(key);
  if (!n) return fallback;
  const toml::value<int64_t>* v = n->as_integer();
  if (!v || v->get() < 0 || uint64_t(v->get()) > max)
    throw BadBoard(where + key + " must be an integer from 0 to " + std::to_string(max));
  return T(v->get());
}

std::string text(const toml::table& t, const char* key, const std::string& fallback, const std::string& where) {
  const toml::node* n = t.get(key);
  if (!n) return fallback;
  const toml::value<std::string>* v = n->as_string();
  if (!v) throw BadBoard(where + key + " must be a string");
  return v->get();
}

// This works like text, but for a boolean key; an integer 0 or 1 is not taken as false or true.
bool flag(const toml::table& t, const char* key, bool fallback, const std::string& where) {
  const toml::node* n = t.get(key);
  if (!n) return fallback;
  const toml::value<bool>* v = n->as_boolean();
  if (!v) throw BadBoard(where + key + " must be true or false");
  return v->get();
}

// Returns a subtable by key, or null when the key is absent; a key of any other type throws.
const toml::table* table(const toml::table& t, const char* key) {
  const toml::node* n = t.get(key);
  if (!n) return nullptr;
  if (!n->is_table()) throw BadBoard(std::string(key) + " must be a table");
  return n->as_table();
}

const toml::array* arrayOfTables(const toml::table& t, const char* key) {
  const toml::node* n = t.get(key);
  if (!n) return nullptr;
  if (!n->is_array_of_tables()) throw BadBoard(std::string(key) + " must be an array of tables ([[" + key + "]])");
  return n->as_array();
}

// Returns the absolute path with links followed, or "" when realpath fails, as it does for a name
// that does not exist; the buffer realpath allocates is freed here.
std::string realPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return "";
  std::string out = real;
  std::free(real);
  return out;
}

// The entry of folder whose name is name but for letter case; "" for none
// or for more than one.
std::string caseBlindEntry(const std::string& folder, const std::string& name) {
  std::vector<std::string> found = tool::caseBlindEntries(folder, name);
  // Two entries that differ only in case count as no match, so the caller keeps the exact name.
  return found.size() == 1 ? found.front() : "";
}

// The path of a file a board file names under key. Such a name is a path
// relative to the board file's folder, with '/' between folder names, and
// what it names lies in that folder: an absolute path, a "..", a backslash
// (a DOS separator that a Linux name would keep as a character, so two
// readers could take it two ways) and a link that leads out of the folder
// are refused. A board from elsewhere (a capture from a stick) so reads
// only the files beside it. When no file has the exact name, the one whose
// name differs from it only in case is taken: a stick written by DOS may
// show its short names in lower case.
std::string boardFilePath(const std::string& folder, const std::string& name, const std::string& key) {
  // quoted opens each message with the key and the name as written, as in memory.file "rom.bin".
  const std::string quoted = key + " \"" + name + "\"";
  if (name.empty()) throw BadBoard(key + " is empty");
  if (name.find('\\') != std::string::npos)
    throw BadBoard(quoted + ": a path in a board file separates its names with /, not \\");
  if (name[0] == '/') throw BadBoard(quoted + ": a path in a board file is relative to the board file's folder");
  size_t start = 0;
  // This walks each /-separated component. start runs up to size() inclusive, so the last
  // component, or an empty one after a trailing /, is checked too. Only a component that is
  // exactly ".." is refused; "..x" and "a.." pass. For "a/../b" the second component has start 2
  // and end 4, so it throws.
  while (start <= name.size()) {
    size_t end = std::min(name.find('/', start), name.size());
    if (name.compare(start, end - start, "..") == 0 && end - start == 2)
      throw BadBoard(quoted + ": leaves the board file's folder");
    start = end + 1;
  }
  std::string path = folder + "/" + name;
  struct stat st;
  // lstat sees a link even when its target is missing, so a dangling link under the exact name is
  // not swapped for a case match. Only the last component is retried case-blind; a folder
  // component in the wrong case still fails.
  if (lstat(path.c_str(), &st) != 0) {
    size_t slash = path.rfind('/');
    std::string entry = caseBlindEntry(path.substr(0, slash), path.substr(slash + 1));
    if (!entry.empty()) path = path.substr(0, slash + 1) + entry;
  }
  // A link must lead to something inside the folder; a name not there yet
  // (a store pcsim makes) must lie in a folder inside it.
  std::string inside = realPath(folder), real = realPath(path);
  // realpath fails on a link whose target is missing, while lstat still finds the link itself;
  // that difference separates a dangling link from a name that is simply absent.
  if (real.empty() && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    throw BadBoard(quoted + ": a link that leads nowhere");
  // For a name not there yet, its containing folder is resolved instead, so an absent rom.bin in
  // the board's folder resolves to that folder and passes the check below.
  if (real.empty()) real = realPath(path.substr(0, path.rfind('/')));
  // Inside means equal to the folder, or under it with a / after its path, so /b/boardX is not
  // taken as inside /b/board. When either path fails to resolve, this test is not made.
  if (!inside.empty() && !real.empty() && real != inside && real.rfind(inside + "/", 0) != 0)
    throw BadBoard(quoted + ": a link that leads out of the board file's folder");
  return path;
}

// Resolves name through boardFilePath, which throws on its own refusals, then reads the file with
// limit capping its size; a read failure becomes a BadBoard carrying readInput's message.
std::vector<uint8_t> readFile(const std::string& folder, const std::string& name, const std::string& key,
                              const tool::InputLimit& limit) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!tool::readInput(boardFilePath(folder, name, key), bytes, error, limit)) throw BadBoard(error);
  return bytes;
}

// Writes uppercase hex with an h suffix, as the messages write addresses: 0xF8000 gives F8000h.
std::string hexAddress(uint64_t v) {
  char s[24];
  std::snprintf(s, sizeof s, "%llXh", static_cast<unsigned long long>(v));
  return s;
}

// What a file may hold where the board puts it, known before it is read: a
// region that starts in the ROM area ends at its top (a ROM image is at
// most 128 KB, at E0000h); any other ends below 4 GB.
tool::InputLimit regionLimit(uint32_t address) {
  // For address E0000h the cap is 100000h - E0000h = 20000h = 131072 bytes; for F0000h it is
  // 65536. Outside the ROM area, address 0 gets the full 4 GB. The address is 32 bits, so Top -
  // address is never 0.
  const uint64_t RomStart = 0xE0000, RomEnd = 0x100000, Top = 0x100000000ull;  // E0000h..FFFFFh; 4 GB
  if (address >= RomStart && address < RomEnd)
    return {RomEnd - address, "a [[memory]] region at " + hexAddress(address) + " holds at most " +
                                  std::to_string(RomEnd - address) + " bytes: the ROM area E0000h..FFFFFh ends there"};
  return {Top - address, "a [[memory]] region at " + hexAddress(address) + " holds at most " +
                             std::to_string(Top - address) + " bytes: memory ends at 4 GB"};
}

// A function's configuration space: 256 bytes through CF8h, 4 KB through
// the memory-mapped window.
const tool::InputLimit ConfigLimit = {4096, "a PCI function's configuration space holds at most 4096 bytes"};

// Upper bounds for integer, by field width.
const uint64_t U8 = 0xFF, U16 = 0xFFFF, U32 = 0xFFFFFFFFu;

// Fills desc from root one table after another. A key absent from its table keeps the value desc
// already holds, which for parseBoardText is a default-built BoardSpec. The first problem throws
// BadBoard and stops the walk, leaving desc partly filled.
void parse(const toml::table& root, const std::string& baseDir, BoardSpec& desc) {
  onlyKeys(root, "", {"name", "firmware", "acpi", "memory", "ram", "pci", "cpu", "kbc", "a20", "timer", "smi", "nvram", "disk", "dos"});
  desc.name = text(root, "name", desc.name, "");

  if (const toml::table* f = table(root, "firmware")) {
    onlyKeys(*f, "firmware.", {"model", "version", "date", "min_version", "record_address"});
    // model is required while the other keys keep FirmwareSpec's defaults; without a [firmware]
    // table, desc.firmware is left as it was.
    if (!f->get("model")) throw BadBoard("firmware.model is missing: a firmware record names its model");
    FirmwareSpec fw;
    fw.model = text(*f, "model", fw.model, "firmware.");
    fw.version = text(*f, "version", fw.version, "firmware.");
    fw.date = text(*f, "date", fw.date, "firmware.");
    fw.minVersion = text(*f, "min_version", fw.minVersion, "firmware.");
    fw.recordAddress = integer<uint32_t>(*f, "record_address", fw.recordAddress, "firmware.", U32);
    desc.firmware = fw;
  }
  if (const toml::table* a = table(root, "acpi")) {
    onlyKeys(*a, "acpi.", {"smi_cmd", "rsdp_address", "tables_address", "rsdp_revision"});
    AcpiSpec acpi;
    acpi.smiCmd = integer<uint16_t>(*a, "smi_cmd", acpi.smiCmd, "acpi.", U16);
    acpi.rsdpAddress = integer<uint32_t>(*a, "rsdp_address", acpi.rsdpAddress, "acpi.", U32);
    acpi.tablesAddress = integer<uint32_t>(*a, "tables_address", acpi.tablesAddress, "acpi.", U32);
    acpi.rsdpRevision = integer<uint8_t>(*a, "rsdp_revision", acpi.rsdpRevision, "acpi.", U8);
    desc.acpi = acpi;
  }
  // Regions are appended in file order, and each file's size is capped by regionLimit for its
  // address before it is read.
  if (const toml::array* regions = arrayOfTables(root, "memory")) {
    for (const toml::node& n : *regions) {
      const toml::table& m = *n.as_table();
      onlyKeys(m, "memory.", {"address", "file"});
      // Both keys are checked for presence first, since integer and text would otherwise fall back
      // to 0 and "".
      if (!m.get("address") || !m.get("file")) throw BadBoard("[[memory]] needs address and file");
      const uint32_t address = integer<uint32_t>(m, "address", 0, "memory.", U32);
      desc.memory.push_back(
          RawRegion{address, readFile(baseDir, text(m, "file", "", "memory."), "memory.file", regionLimit(address))});
    }
  }
  if (const toml::table* r = table(root, "ram")) {
    onlyKeys(*r, "ram.", {"extended"});
    desc.extendedMemory = integer<uint32_t>(*r, "extended", desc.extendedMemory, "ram.", 0xFEF00000u);
  }
  if (const toml::table* p = table(root, "pci")) {
    onlyKeys(*p, "pci.", {"ecam_base", "device"});
    // ecam_base is set only when given; otherwise desc.ecamBase keeps its own value.
    if (p->get("ecam_base")) desc.ecamBase = integer<uint32_t>(*p, "ecam_base", 0, "pci.", U32);
    if (const toml::array* devices = arrayOfTables(*p, "device")) {
      for (const toml::node& n : *devices) {
        const toml::table& d = *n.as_table();
        const std::string w = "pci.device.";
        onlyKeys(d, w, {"bus", "device", "function", "vendor", "device_id", "class", "header_type", "config"});
        // device has no fallback, unlike bus and function, which fall back to 0; device is capped
        // at 31 and function at 7.
        if (!d.get("device")) throw BadBoard("pci.device.device is missing: every [[pci.device]] names its device");
        PciDeviceSpec dev;
        dev.bus = integer<uint8_t>(d, "bus", 0, w, U8);
        dev.device = integer<uint8_t>(d, "device", 0, w, 31);
        dev.function = integer<uint8_t>(d, "function", 0, w, 7);
        dev.vendor = integer<uint16_t>(d, "vendor", dev.vendor, w, U16);
        dev.deviceId = integer<uint16_t>(d, "device_id", dev.deviceId, w, U16);
        dev.classCode = integer<uint32_t>(d, "class", dev.classCode, w, 0xFFFFFF);
        dev.headerType = integer<uint8_t>(d, "header_type", dev.headerType, w, U8);
        // config is optional; when given, its file is read with a cap of 4096 bytes.
        if (d.get("config")) dev.config = readFile(baseDir, text(d, "config", "", w), "pci.device.config", ConfigLimit);
        desc.pciDevices.push_back(dev);
      }
    }
  }
  if (const toml::table* c = table(root, "cpu")) {
    onlyKeys(*c, "cpu.", {"vendor", "family", "model", "stepping", "msr"});
    desc.cpu.vendor = text(*c, "vendor", desc.cpu.vendor, "cpu.");
    // The check also covers the fallback, so the 12-character rule holds whether vendor comes from
    // the file or from desc.
    if (desc.cpu.vendor.size() != 12) throw BadBoard("cpu.vendor must have 12 characters");
    // family is capped at 10Eh, so the extended family that CPUID leaf 1 shows, family - 0Fh, fits
    // its 8 bits: 10Eh - 0Fh = FFh.
    desc.cpu.family = integer<uint32_t>(*c, "family", desc.cpu.family, "cpu.", 0x10E);
    desc.cpu.model = integer<uint32_t>(*c, "model", desc.cpu.model, "cpu.", U8);
    desc.cpu.stepping = integer<uint32_t>(*c, "stepping", desc.cpu.stepping, "cpu.", 0xF);
    if (const toml::array* msrs = arrayOfTables(*c, "msr")) {
      for (const toml::node& n : *msrs) {
        const toml::table& m = *n.as_table();
        onlyKeys(m, "cpu.msr.", {"index", "value"});
        const toml::node* v = m.get("value");
        // value is read directly, so it may be negative. The cast keeps its 64-bit pattern,
        // letting -1 stand for all ones, which integer's range check would refuse.
        const toml::value<int64_t>* value = v ? v->as_integer() : nullptr;
        if (!m.get("index") || !value) throw BadBoard("[[cpu.msr]] needs index and integer value");
        // A repeated index overwrites the earlier value.
        desc.cpu.msrs[integer<uint32_t>(m, "index", 0, "cpu.msr.", U32)] = uint64_t(value->get());
      }
    }
  }
  if (const toml::table* k = table(root, "kbc")) {
    onlyKeys(*k, "kbc.", {"present", "a20", "busy_reads"});
    desc.kbcPresent = flag(*k, "present", desc.kbcPresent, "kbc.");
    desc.a20On = flag(*k, "a20", desc.a20On, "kbc.");
    desc.kbcBusyReads = integer<int>(*k, "busy_reads", desc.kbcBusyReads, "kbc.", 100000000);
  }
  if (const toml::table* a = table(root, "a20")) {
    onlyKeys(*a, "a20.", {"port92", "bios"});
    desc.fastA20Gate = flag(*a, "port92", desc.fastA20Gate, "a20.");
    desc.biosA20 = flag(*a, "bios", desc.biosA20, "a20.");
  }
  if (const toml::table* t = table(root, "timer")) {
    onlyKeys(*t, "timer.", {"period"});
    desc.timerPeriod = integer<uint32_t>(*t, "period", desc.timerPeriod, "timer.", U32);
  }
  if (const toml::table* s = table(root, "smi")) {
    onlyKeys(*s, "smi.", {"handler", "status"});
    // handler falls back to "store" when absent. The status=N form that parseSmiHandler accepts is
    // refused here, because the status byte has its own key.
    std::string h = text(*s, "handler", "store", "smi."), error;
    if (h.find('=') != std::string::npos || !parseSmiHandler(h, desc.smiBehaviour, desc.smiStatus, error))
      throw BadBoard("smi.handler \"" + h + "\" is not store, ignore, busy-once, busy or status");
    // status is read after the handler and applies to whichever handler was named; when it is
    // absent, desc.smiStatus keeps its value.
    desc.smiStatus = integer<uint8_t>(*s, "status", desc.smiStatus, "smi.", U8);
  }
  if (const toml::table* n = table(root, "nvram")) {
    onlyKeys(*n, "nvram.", {"file"});
    // The path is only resolved here, not read, so nvram.file may name a file not yet made, as
    // long as its folder lies inside the board's.
    if (n->get("file")) desc.nvramFile = boardFilePath(baseDir, text(*n, "file", "", "nvram."), "nvram.file");
  }
  if (const toml::table* d = table(root, "disk")) {
    onlyKeys(*d, "disk.", {"free_bytes", "read_error_at", "read_only", "block_move_cache", "write_behind"});
    desc.disk.blockMoveCache = flag(*d, "block_move_cache", desc.disk.blockMoveCache, "disk.");
    desc.disk.writeBehind = flag(*d, "write_behind", desc.disk.writeBehind, "disk.");
    // free_bytes is capped at INT64_MAX, since TOML integers are signed 64-bit.
    if (d->get("free_bytes")) desc.disk.freeBytes = integer<uint64_t>(*d, "free_bytes", 0, "disk.", INT64_MAX);
    if (d->get("read_error_at")) desc.disk.readErrorAt = integer<uint32_t>(*d, "read_error_at", 0, "disk.", U32);
    // read_only may be an empty array; each element must be a string and is kept as written.
    if (const toml::node* ro = d->get("read_only")) {
      if (!ro->is_array()) throw BadBoard("disk.read_only must be an array of DOS paths");
      for (const toml::node& p : *ro->as_array()) {
        const toml::value<std::string>* s = p.as_string();
        if (!s) throw BadBoard("disk.read_only must be an array of DOS paths");
        desc.disk.readOnly.push_back(s->get());
      }
    }
  }
  if (const toml::table* d = table(root, "dos")) {
    onlyKeys(*d, "dos.", {"devices"});
    if (const toml::node* list = d->get("devices")) {
      const char* const Wanted = "dos.devices must be an array of device names of 1 to 8 letters, digits or $";
      if (!list->is_array()) throw BadBoard(Wanted);
      for (const toml::node& n : *list->as_array()) {
        const toml::value<std::string>* v = n.as_string();
        // Each name has 1 to 8 letters, digits or $ and is upper-cased, so "emmxxxx0" is stored as
        // EMMXXXX0; duplicates are kept.
        if (!v || v->get().empty() || v->get().size() > 8) throw BadBoard(Wanted);
        std::string name;
        for (char c : v->get()) {
          if (!std::isalnum(static_cast<unsigned char>(c)) && c != '$') throw BadBoard(Wanted);
          name += char(std::toupper(static_cast<unsigned char>(c)));
        }
        desc.dos.devices.push_back(name);
      }
    }
  }
}

}  // namespace

// Splits text at the first '=': the part before picks the handler by exact match, and the part
// after is parsed by strtoul with base 0, so 0x8E, 142 and 0216 all give the same byte. On
// failure, behaviour and status are left unchanged.
bool parseSmiHandler(const std::string& text, SmiBehaviour& behaviour, uint8_t& status, std::string& error) {
  static const std::pair<const char*, SmiBehaviour> Handlers[] = {
      {"store", SmiBehaviour::Store}, {"ignore", SmiBehaviour::Ignore}, {"busy-once", SmiBehaviour::BusyOnce},
      {"busy", SmiBehaviour::Busy},   {"status", SmiBehaviour::Status}};
  size_t equals = text.find('=');
  std::string name = text.substr(0, equals);
  for (const auto& [known, b] : Handlers) {
    if (name != known) continue;
    if (equals != std::string::npos) {
      const std::string value = text.substr(equals + 1);
      char* end = nullptr;
      unsigned long v = std::strtoul(value.c_str(), &end, 0);
      // A value is refused for every handler but status. For status it is refused when empty, when
      // followed by other characters, or when above FFh; "status=-1" comes back from strtoul as a
      // huge value and is refused too.
      if (b != SmiBehaviour::Status || value.empty() || *end || v > 0xFF) {
        error = "only status takes a value, a byte: status=0x8E";
        return false;
      }
      status = uint8_t(v);
    }
    behaviour = b;
    return true;
  }
  error = "\"" + text + "\" is not store, ignore, busy-once, busy, status or status=N";
  return false;
}

bool parseBoardText(const std::string& text, const std::string& baseDir, BoardSpec& desc, std::string& error) {
  // desc is reset first so that nothing from an earlier board survives; on failure it may hold a
  // partial board.
  desc = BoardSpec();
  try {
    toml::table root = toml::parse(text);
    parse(root, baseDir, desc);
    // checkBoardSpec runs on the whole spec after parse has filled it.
    if (!checkBoardSpec(desc, error)) {
      error = tool::oneLine(error);  // a key's value quoted in it may hold a line end
      return false;
    }
  } catch (const toml::parse_error& e) {
    std::ostringstream s;
    s << "line " << e.source().begin.line << ": " << tool::oneLine(std::string(e.description()));
    error = s.str();
    return false;
  } catch (const BadBoard& e) {
    error = tool::oneLine(e.what());
    return false;
  }
  return true;
}

bool loadBoardFile(const std::string& given, BoardSpec& desc, std::string& error) {
  std::string path = given;
  if (tool::isFolder(given)) {
    // A folder stands for its BOARD.TOM, matched case-blind; when no single entry matches, the
    // exact name is tried.
    std::string entry = caseBlindEntry(given, FolderBoardFile);
    path = given + "/" + (entry.empty() ? FolderBoardFile : entry);
  }
  std::string content;
  if (!tool::readInputText(path, content, error)) return false;
  size_t slash = path.rfind('/');
  // Files the board names are resolved beside it; a bare file name uses ".".
  std::string baseDir = slash == std::string::npos ? "." : path.substr(0, slash);
  if (!parseBoardText(content, baseDir, desc, error)) {
    // Parse and check errors get the board file's path in front; read errors come from
    // readInputText as they are.
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace sim
