// BOARDCAP: captures what the update program reads on this machine into a
// folder that pcsim takes as a board. It reads the hardware only; its one
// change to the machine is the one every program of this kind makes to
// read memory above 1 MB: the A20 gate on and FS given its flat limit.
#include "capture/boardcap.h"

#include "capture/board_file.h"
#include "capture/boardcap_messages.h"
#include "capture/capture_folder.h"
#include "capture/machine_capture.h"
#include "cstd.h"
#include "hw/hw_access.h"
#include "platform/platform.h"
#include "text/say.h"

namespace {

const char BoardFileName[] = "BOARD.TOM";  // the name pcsim looks for in a folder
const char TempFileName[] = "BOARD.TMP";   // the board file until the capture is complete
const uint8_t SignaturesPerLine = 12;

[[noreturn]] void fail(const char* message) {
  plat::stdoutLine(message);
  plat::exitProcess(1);
}

// Empties the hardware slot when the capture ends, by return or by exit.
struct SlotHolder {
  ~SlotHolder() { hwAccessSlot = nullptr; }
};

// The folder named on the command line; "" for the current folder.
const char* folderArgument(int argc, char** argv) {
  const char* folder = "";
  bool usage = argc > 2;
  for (int i = 1; i < argc; ++i) {
    usage = usage || argv[i][0] == '/';  // "/?" and every other option
    folder = argv[i];
  }
  if (usage) {
    plat::stdoutLine(CapUsage1);
    plat::stdoutLine(CapUsage2);
    plat::exitProcess(1);
  }
  if (strlen(folder) > CaptureFolder::MaxFolderLength) fail(CapFolderTooLong);
  return folder;
}

void summarizeRecord(const MachineCapture& c) {
  if (c.record == nullptr || c.record->found != 1) {
    say("Firmware record: none found in E0000h..FFFFFh");
    return;
  }
  say("Firmware record: %s %s, %s, minimum %u.%02u", c.record->model.text(), c.record->biosVersion.text(),
      c.record->biosDate.text(), c.record->minMajor, c.record->minMinor);
}

void summarizeTables(const MachineCapture& c) {
  if (!c.rootFound) {
    say("ACPI: no root pointer, so no SMI port");
    return;
  }
  say("ACPI: SMI_CMD %04Xh; %u structures%s", c.smiCmdPort, c.tableCount,
      c.tablesLeftOut ? " kept, more left out" : ":");
  char line[SignaturesPerLine * 5 + 3];
  for (uint16_t i = 0; i < c.tableCount; i += SignaturesPerLine) {
    uint8_t n = 0;
    line[n++] = ' ';
    for (uint16_t k = i; k < c.tableCount && k < i + SignaturesPerLine; ++k) {
      line[n++] = ' ';
      memcpy(line + n, c.tables[k].signature, 4);
      n += 4;
    }
    line[n] = 0;
    plat::stdoutLine(line);
  }
}

void summarize(const MachineCapture& c, const CaptureFolder& folder) {
  summarizeRecord(c);
  summarizeTables(c);
  if (c.windowFound) {
    say("PCI bus 0: %u functions; configuration window at %08lXh", c.functionCount,
        static_cast<unsigned long>(c.windowBase));
  } else {
    say("PCI bus 0: %u functions; no configuration window", c.functionCount);
  }
  if (!c.hasCpuid) {
    say("Processor: no CPUID");
  } else if (!c.hasSignature) {
    say("Processor: %s", c.vendor);
  } else {
    say("Processor: %s family %02Xh model %02Xh stepping %Xh", c.vendor, c.family, c.model, c.stepping);
  }
  if (c.nbCfgRead) {
    say("NB_CFG: %08lX%08lXh", static_cast<unsigned long>(c.nbCfgHigh), static_cast<unsigned long>(c.nbCfgLow));
  }
  say("Keyboard controller: %s; A20 %s", c.kbcAnswers ? "answers" : "does not answer", c.a20On ? "on" : "off");
  char board[CaptureFolder::MaxFolderLength + CaptureFolder::NameSize + 1];
  folder.pathOf(BoardFileName, board);
  say("Written: %u files, %lu bytes; the board file is %s", folder.files(),
      static_cast<unsigned long>(folder.bytes()), board);
}

}  // namespace

int runBoardcap(int argc, char** argv) {
  plat::stdoutLine(CapBanner);
  const char* folderName = folderArgument(argc, argv);

  SlotHolder slot;
  HwAccess hw(HwAccess::Setup::ReadOnly);  // under a V86 monitor it touches nothing
  if (hw.state == FlatMemoryState::ProtectedMode) fail(CapProtectedMode);
  hwAccessSlot = &hw;

  CaptureFolder folder(folderName);
  MachineCapture capture(folder);
  if (!folder.usable() || !capture.usable()) fail(CapNoMemory);
  if (!folder.clearBoardFile(BoardFileName, TempFileName)) fail(CapBoardFileStays);
  say("Capturing into %s", folderName[0] != 0 ? folderName : "the current folder");

  capture.readProcessor();
  capture.readKeyboardController();
  bool complete = capture.captureRom() && capture.captureAcpi() && capture.capturePci() &&
                  writeBoardFile(folder, capture, TempFileName) && folder.publish(TempFileName, BoardFileName);
  if (!complete) {
    folder.removeAll();
    char message[260];
    snprintf(message, sizeof message, CapWriteFailed, folder.failedName());
    fail(message);
  }
  summarize(capture, folder);
  return 0;
}
