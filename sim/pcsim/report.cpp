// Building the report.
#include "sim/pcsim/report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace pcsim {

namespace {
using nlohmann::json;

std::string hex(const std::vector<uint8_t>& d) { return sim::hexText(d.data(), d.size()); }

// Bytes as they were written; JSON needs valid UTF-8, so bytes from 80h up
// are taken as Latin-1 characters.
std::string text(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}
json firmware(const std::optional<sim::FirmwareRecord>& rec) {
  if (!rec) return nullptr;
  // The record's texts are bytes of the firmware's, not UTF-8.
  return {{"model", text(sim::recordModel(*rec))},
          {"version", text(sim::recordVersion(*rec))},
          {"date", text(sim::recordDate(*rec))}};
}
}  // namespace

json report(Session& s) {
  sim::Board& b = s.board;
  json r;
  r["started"] = true;
  r["exitCode"] = s.end == End::Exit ? json(s.exitCode) : json(nullptr);
  r["restart"] = b.restart() ? json{{"resetFlag", b.restart()->resetFlag}} : json(nullptr);
  r["harnessError"] = s.end == End::HarnessError ? json(s.error) : json(nullptr);
  json trail = json::array();  // CS and linear address of the last instructions, oldest first
  for (size_t i = s.trailNext > Session::Trail ? s.trailNext - Session::Trail : 0; i < s.trailNext; ++i) {
    const Session::Step& st = s.trail[i % Session::Trail];
    char t[32];
    std::snprintf(t, sizeof t, "%04X %05Xh", st.cs, st.linear);
    trail.push_back(t);
  }
  r["trail"] = trail;
  r["console"] = text(s.console);
  json screen = json::array();  // the text screen at the end, row by row, trailing blanks dropped
  for (uint32_t row = 0; row < 25; ++row) {
    std::string line;
    for (uint32_t col = 0; col < 80; ++col) line += char(b.memory().read8(sim::TextBase + (row * 80 + col) * 2));
    line.erase(line.find_last_not_of(' ') + 1);
    screen.push_back(text(line));
  }
  r["screen"] = screen;
  r["stdout"] = text(s.stdoutText);
  r["stderr"] = text(s.stderrText);

  json smis = json::array();
  for (const sim::SmiRecord& m : b.smis()) {
    smis.push_back({{"port", m.port},
                    {"ax", m.eax & 0xFFFF},
                    {"ebx", m.ebx},
                    {"esi", m.esi},
                    {"command", m.command},
                    {"handled", m.handled},
                    {"status", m.status},
                    {"name", sim::narrowName(m.name)},
                    {"guid", sim::guidText(m.guid)},
                    {"attributes", m.attributes},
                    {"size", m.size},
                    {"data", hex(m.data)}});
  }
  r["smis"] = smis;
  json vars = json::array();
  for (const sim::Variable& v : b.variablesLeft()) {
    vars.push_back({{"name", sim::narrowName(v.name)},
                    {"guid", sim::guidText(v.guid)},
                    {"attributes", v.attributes},
                    {"data", hex(v.data)}});
  }
  r["variables"] = vars;
  if (const auto& u = b.update()) {
    r["update"] = {{"applied", u->applied},        {"reason", text(u->reason)}, {"path", text(u->path)},
                   {"placeOffset", u->placeOffset}, {"flags", u->flags},         {"newVersion", text(u->newVersion)}};
  } else {
    r["update"] = nullptr;
  }
  // The firmware as the run found it and as it left it; "firmware" is the
  // latter, kept for readers of earlier reports.
  r["programHandlersAtPause"] = s.programHandlersAtPause ? json(*s.programHandlersAtPause) : json(nullptr);
  r["firmwareBefore"] = firmware(s.firmwareBefore);
  r["firmwareAfter"] = firmware(b.firmwareRecord());
  r["firmware"] = r["firmwareAfter"];
  r["instructions"] = s.instructions;  // the program's own
  r["biosInstructions"] = s.biosInstructions;  // in the BIOS's interrupt handlers
  r["interrupts"] = {{"timer", s.timerInterrupts}, {"keyboard", s.keyboardInterrupts}};
  r["dosReadBytes"] = s.dosReadBytes;
  r["diskTransfers"] = s.diskTransfers;  // the BIOS disk calls of the file reads and writes
  r["dosCalls"] = s.dosCalls;
  r["a20"] = b.a20();
  r["a20Wrapped"] = b.cpu().a20Wrapped();  // accesses above 1 MB that reached the megabyte below
  r["flatSegmentLoaded"] = b.cpu().flatSegmentLoaded();
  json msrs = json::array();
  for (const sim::MsrAccess& m : b.cpu().msrLog())
    msrs.push_back({{"write", m.write}, {"msr", m.msr}, {"value", m.value}, {"faulted", m.faulted}});
  r["msrAccesses"] = msrs;
  r["kbcWritesWhileBusy"] = b.kbc().writesWhileBusy();
  r["romWrites"] = s.romWrites;
  return r;
}

// The program's and the firmware's texts are made UTF-8 where they are put
// in; a host text (a harness error naming a file) is UTF-8 already, and a
// byte of it that is not is replaced rather than ending pcsim.
std::string reportJson(Session& s) {
  return report(s).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string notStartedJson(const std::string& reason) {
  json r;
  r["started"] = false;
  r["exitCode"] = nullptr;
  r["restart"] = nullptr;
  r["harnessError"] = reason;  // a host text: UTF-8, a stray byte replaced
  return r.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace pcsim
