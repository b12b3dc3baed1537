// The board file of a capture, line by line.
#include "capture/board_file.h"

#include "cstd.h"

namespace {

const uint16_t TextMax = 40;  // longest text taken from the firmware into the board file

// A firmware text as the inside of a TOML string: a quote, a backslash or a
// byte that is no printable ASCII becomes '?'.
void tomlText(const char* from, char* to) {
  uint16_t n = 0;
  for (; from != nullptr && from[n] != 0 && n < TextMax; ++n) {
    char c = from[n];
    to[n] = (c < ' ' || c > '~' || c == '"' || c == '\\') ? '?' : c;
  }
  to[n] = 0;
}

// Divides the 64-bit high:low by 10 in 16-bit steps (the DOS runtime has no
// 64-bit division with remainder); returns the remainder.
uint8_t divideBy10(uint32_t& high, uint32_t& low) {
  uint32_t rest = high % 10;
  high /= 10;
  uint32_t upper = rest << 16 | low >> 16;
  rest = upper % 10;
  uint32_t lower = rest << 16 | (low & 0xFFFF);
  low = (upper / 10) << 16 | lower / 10;
  return static_cast<uint8_t>(lower % 10);
}

// TOML integers are signed 64-bit; a register value with bit 63 set is
// written as the negative number of the same bits, which the board file
// reader takes back as they were.
void registerValue(uint32_t high, uint32_t low, char* text) {
  if ((high & 0x80000000u) == 0) {
    snprintf(text, 24, "0x%08lX%08lX", static_cast<unsigned long>(high), static_cast<unsigned long>(low));
    return;
  }
  high = ~high + (low == 0 ? 1 : 0);  // the magnitude: two's complement of high:low
  low = 0 - low;
  char digits[21];
  uint8_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + divideBy10(high, low));
  } while (high != 0 || low != 0);
  uint8_t at = 0;
  text[at++] = '-';
  while (n > 0) text[at++] = digits[--n];
  text[at] = 0;
}

bool writeHead(CaptureFolder& f, const MachineCapture& c) {
  char model[TextMax + 1] = "";
  char version[TextMax + 1] = "";
  bool record = c.record != nullptr && c.record->found == 1;
  if (record) {
    tomlText(c.record->model.text(), model);
    tomlText(c.record->biosVersion.text(), version);
  }
  return f.line("# A machine captured by BOARDCAP: what the update program reads there.") &&
         f.line("# Replay: pcsim --board FOLDER --drive DIR [--smi-handler HANDLER] -- C:\\UPDATE.EXE") &&
         f.line("# A capture cannot see how the firmware's SMI handler answers: the replay") &&
         f.line("# chooses it with --smi-handler (store, ignore, busy-once, busy, status=N);") &&
         f.line("# without it the handler stores the request.") &&
         (record ? f.line("name = \"capture of %s %s\"", model, version) : f.line("name = \"capture\"")) &&
         f.blank() &&
         (record ? f.line("# The ROM area E0000h..FFFFFh, with the firmware record of %s %s.", model, version)
                 : f.line("# The ROM area E0000h..FFFFFh; it holds no valid firmware record.")) &&
         f.line("[[memory]]") && f.line("address = 0x%05lX", static_cast<unsigned long>(MachineCapture::RomStart)) &&
         f.line("file = \"%s\"", MachineCapture::RomFileName) && f.blank();
}

bool writeTables(CaptureFolder& f, const MachineCapture& c) {
  if (!c.rootFound) return f.line("# No ACPI root pointer in the ROM area: no tables, no SMI port.") && f.blank();
  bool ok = f.line("# The ACPI directory in walk order; SMI_CMD %04Xh as the program learns it.", c.smiCmdPort);
  if (c.tablesLeftOut) ok = ok && f.line("# The walk met more structures than a capture keeps: the rest are left out.");
  for (uint16_t i = 0; ok && i < c.tableCount; ++i) {
    const CapturedTable& t = c.tables[i];
    char name[CaptureFolder::NameSize];
    MachineCapture::tableFileName(i, name);
    if (t.address < MachineCapture::ConventionalEnd) {
      // DOS's memory on the replayed machine: a copy there would be overwritten.
      ok = f.line("# %s at %08lXh (%s, %lu bytes) lies in conventional memory: not placed.", t.signature,
                  static_cast<unsigned long>(t.address), name, static_cast<unsigned long>(t.bytes));
      continue;
    }
    ok = f.line("[[memory]]  # %s, length %lu, %lu bytes kept", t.signature, static_cast<unsigned long>(t.length),
                static_cast<unsigned long>(t.bytes)) &&
         f.line("address = 0x%08lX", static_cast<unsigned long>(t.address)) && f.line("file = \"%s\"", name);
  }
  return ok && f.blank();
}

bool writePci(CaptureFolder& f, const MachineCapture& c) {
  if (!c.windowFound && c.functionCount == 0)
    return f.line("# No function answers on bus 0, and no configuration window was found.") && f.blank();
  bool ok = f.line("[pci]") &&
            (c.windowFound ? f.line("ecam_base = 0x%08lX  # the configuration window the discovery found",
                                    static_cast<unsigned long>(c.windowBase))
                           : f.line("# The discovery found no configuration window."));
  for (uint16_t i = 0; ok && i < c.functionCount; ++i) {
    const CapturedFunction& fn = c.functions[i];
    char name[CaptureFolder::NameSize];
    MachineCapture::functionFileName(fn, name);
    ok = f.blank() &&
         f.line("[[pci.device]]  # %04lX:%04lX, class %06lX, %u bytes through %s",
                static_cast<unsigned long>(fn.id & 0xFFFF), static_cast<unsigned long>(fn.id >> 16),
                static_cast<unsigned long>(fn.classRevision >> 8), fn.bytes, c.windowFound ? "the window" : "CF8h") &&
         f.line("bus = 0") && f.line("device = 0x%02X", fn.device) && f.line("function = %u", fn.function) &&
         f.line("config = \"%s\"", name);
  }
  return ok && f.blank();
}

bool writeProcessor(CaptureFolder& f, const MachineCapture& c) {
  if (!c.hasCpuid) return f.line("# The processor has no CPUID: the replay keeps pcsim's processor.") && f.blank();
  char vendor[TextMax + 1];
  tomlText(c.vendor, vendor);
  bool ok = f.line("[cpu]  # from CPUID") && f.line("vendor = \"%s\"", vendor);
  if (c.hasSignature) {
    ok = ok && f.line("family = 0x%02X", c.family) && f.line("model = 0x%02X", c.model) &&
         f.line("stepping = 0x%X", c.stepping);
  }
  if (ok && c.nbCfgRead) {
    char value[24];
    registerValue(c.nbCfgHigh, c.nbCfgLow, value);
    ok = f.blank() && f.line("[[cpu.msr]]  # NB_CFG as found, before the update program sets bit 46") &&
         f.line("index = 0xC001001F") && f.line("value = %s", value);
  }
  return ok && f.blank();
}

}  // namespace

bool writeBoardFile(CaptureFolder& folder, const MachineCapture& capture, const char* name) {
  return folder.open(name) && writeHead(folder, capture) && writeTables(folder, capture) &&
         writePci(folder, capture) && writeProcessor(folder, capture) &&
         folder.line("[kbc]") &&
         folder.line("present = %s  # %s", capture.kbcAnswers ? "true" : "false",
                     capture.kbcAnswers ? "the controller's input buffer emptied" : "the status port never showed it ready") &&
         folder.line("a20 = %s  # address bit 20 %s at the capture", capture.a20On ? "true" : "false",
                     capture.a20On ? "passed" : "was masked") &&
         folder.close();
}
