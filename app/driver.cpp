// The update program's driver: one straight pass from the banner to the
// warm restart. Every failure writes one message and ends with exit code 1.
#include "app/driver.h"

#include "app/globals.h"
#include "app/image_checks.h"
#include "app/image_name.h"
#include "app/messages.h"
#include "app/program_copy.h"
#include "app/request_path.h"
#include "app/update_request.h"
#include "cstd.h"
#include "platform/platform.h"

namespace {

const uint8_t AttributeYellow = 14;
const uint8_t AttributeLightGrey = 7;

struct Options {
  bool C, X, ME, ALL, GBE, HOLE, KOV;
};

// The copy being written while the checks read the file, if any: a failed
// run removes it, leaving an older file of the copy's name as it was.
PendingCopy* pendingCopy = nullptr;

[[noreturn]] void exitProcess(uint8_t code) {
  if (pendingCopy != nullptr) discardCopy(pendingCopy);
  pendingCopy = nullptr;
  plat::exitProcess(code);
}

// The exits of a failed run, named by what they release first. Whatever
// else they leave goes with the process.
[[noreturn]] void exitReleasingSlots() {
  releaseGlobals();
  exitProcess(1);
}

[[noreturn]] void failReleasingNothing(const char* message) {
  plat::stdoutLine(message);
  exitProcess(1);
}

[[noreturn]] void failReleasingSlots(const char* message) {
  plat::stdoutLine(message);
  exitReleasingSlots();
}

[[noreturn]] void failOnConsoleReleasingSlots(const String& message) {
  plat::consoleWrite(message.text());
  exitReleasingSlots();
}

// Ctrl-Break, seen while the request is not yet stored, ends the run: no
// update is scheduled, and nothing is left half made.
void stopOnBreak() {
  if (plat::breakRequested()) failReleasingNothing(MsgStoppedByBreak);
}

void writeBanner() {
  plat::setTextAttribute(AttributeYellow);
  plat::consoleWrite(String::format("Pennaro %s", ProgramVersion).text());
  plat::setTextAttribute(AttributeLightGrey);
  plat::consoleWrite("\n\r");
}

// A technician who asks for help in any of the usual spellings gets the
// usage text, never an update. A "?" anywhere in an argument is such a
// request too: DOS users run options together ("/C/?") or type "?" alone.
bool asksForHelp(const ArgList& args) {
  static const char* const Spellings[] = {"/H", "/HELP", "-H", "-HELP", "--HELP"};
  if (args.indexOfContaining(String("?")) != -1) return true;
  for (const char* spelling : Spellings) {
    if (args.has(String(spelling))) return true;
  }
  return false;
}

Options readOptions(const ArgList& args) {
  Options o{};
  o.C = args.has(String("/C"));
  o.X = args.has(String("/X"));
  o.ME = args.has(String("/ME"));
  o.ALL = args.has(String("/ALL"));
  if (o.ALL) o.X = true;
  o.GBE = args.has(String("/GBE"));
  o.HOLE = args.has(String("/HOLE"));
  o.KOV = args.has(String("/KOV"));
  if (asksForHelp(args)) {
    plat::stdoutLine(UsageLine1);
    plat::stdoutLine(UsageLine2);
    plat::stdoutLine(UsageLine3);
    exitReleasingSlots();
  }
  return o;
}

uint16_t requestFlags(const Options& o) {
  uint16_t flags = 0;
  if (o.C) flags |= FlagC;
  if (o.X) flags |= FlagX;  // set by "/X" and by "/ALL"
  if (o.ME) flags |= FlagME;
  if (o.ALL) flags |= FlagALL;
  if (o.GBE) flags |= FlagGBE;
  if (o.HOLE) flags |= FlagHOLE;
  if (o.KOV) flags |= FlagKOV;
  return flags;
}

const char* copyFailureMessage(CopyResult result) {
  switch (result) {
    case CopyResult::NoMemory: return MsgCopyNoMemory;
    case CopyResult::CreateFailed: return MsgCopyCreateFailed;
    case CopyResult::ReadFailed: return MsgCopyReadFailed;
    case CopyResult::WriteFailed: return MsgCopyWriteFailed;
    case CopyResult::CloseFailed: return MsgCopyCloseFailed;
    case CopyResult::Device: return MsgBadImageName;
    case CopyResult::PlaceFailed: return MsgCopyCreateFailed;
    case CopyResult::Interrupted: return MsgStoppedByBreak;
    case CopyResult::Done: break;
  }
  return nullptr;
}

// Holds the second BiosInfo until the request has been composed. An exit
// before that leaves it to the process end; on the host, where an exit
// unwinds, the holder releases it.
// True when the copy can be written while the checks read the file: a copy
// is needed, and the Place_Offset record directly behind the load image
// (where the search will find it) passes the checks made of it later and
// names a file to copy to. Otherwise the checks read the file alone, and a
// run they refuse writes nothing.
bool copyWhileChecking(plat::File* file, uint32_t fileSize, const String& programPath, const String& openPath) {
  PlaceOffset record;
  uint32_t at = 0;
  if (!placeOffsetBehindLoadImage(file, &record, &at)) return false;
  uint32_t value = placeOffsetValue(record);
  if (value >= fileSize || value != at + sizeof(PlaceOffset)) return false;
  RequestPlan plan = planRequest(programPath, openPath, record);
  String imageName = imageNameOf(record);
  return plan.copyNeeded && isImageName(imageName.text(), static_cast<size_t>(imageName.textLength()));
}

struct SecondBiosInfo {
  BiosInfo* info;
  ~SecondBiosInfo() { release(); }
  void release() {
    delete info;
    info = nullptr;
  }
};

}  // namespace

const char ProgramVersion[] = "v1.0.17";

int runPennaro(int argc, char** argv) {
  // Step 1: the slots start empty.
  pendingCopy = nullptr;
  argListSlot = nullptr;
  biosInfoSlot = nullptr;
  smiVariablesSlot = nullptr;
  hwAccessSlot = nullptr;

  writeBanner();
  // From here to the stored request a disk error fails the DOS call, so the
  // program's own read or write error follows, and Ctrl-Break is noted, to
  // end the run cleanly at the next check.
  plat::takeInterruptHandlers();
  hwAccessSlot = new HwAccess();
  if (hwAccessSlot->state == FlatMemoryState::ProtectedMode) failReleasingSlots(MsgProtectedMode);
  // With A20 off every read above 1 MB (the ACPI tables, the configuration
  // window) would return the megabyte below: refused before any file work.
  if (hwAccessSlot->state == FlatMemoryState::A20Off) failReleasingSlots(MsgA20Off);

  biosInfoSlot = new BiosInfo();
  if (biosInfoSlot->found == 0) {
    failOnConsoleReleasingSlots(String::format("%s\n\r", MsgNotThisPlatform));
  }

  argListSlot = new ArgList(static_cast<int16_t>(argc > 32767 ? 32767 : argc), argv);
  if (argListSlot->tooMany()) failReleasingSlots(MsgTooManyArguments);
  Options options = readOptions(*argListSlot);

  // A second record search gives the current model and minimum version; it
  // lives until the request has been composed.
  SecondBiosInfo current{new BiosInfo()};
  String currentModel = current.info->model;
  uint16_t minMajor = current.info->minMajor;
  uint16_t minMinor = current.info->minMinor;

  // The program path is held in a 50-byte buffer: a longer one is refused
  // rather than cut, since a cut path would name another file.
  const char* argument0 = argc > 0 ? argv[0] : "";
  if (strlen(argument0) > static_cast<size_t>(ProgramPathMax)) failReleasingNothing(MsgPathTooLong);
  String programPath(argument0);
  // The request holds no drive letter, so it can only name a file on the
  // current drive, and the open path opens the file there: started from
  // another drive, the program would check, copy and name another file.
  char programDrive = driveOf(programPath);
  char currentDrive = plat::currentDrive();
  if (programDrive != 0 && programDrive != currentDrive) {
    failReleasingNothing(String::format(MsgOtherDriveFormat, programDrive, currentDrive, programDrive).text());
  }
  // The request names no drive either: the firmware's update facility reads
  // the path on the drive the machine started from. Checked and copied on
  // another drive, the file it reads there would be another one, or none.
  char bootDrive = plat::bootDrive();
  if (currentDrive != bootDrive) {
    failReleasingNothing(String::format(MsgNotBootDriveFormat, currentDrive, bootDrive, bootDrive).text());
  }
  String openPath = openPathOf(programPath);
  plat::File* file = openPath.isEmpty() ? nullptr : plat::openRead(openPath.text());
  if (file == nullptr) failReleasingNothing(MsgNoPath);
  // A name that a driver's device took (EMMXXXX0, MSCD001, ...) opens the
  // device, not a file the firmware could read.
  if (plat::isDevice(file)) failReleasingNothing(MsgBadImageName);

  plat::seek(file, 0, plat::Seek::End);
  uint32_t fileSize = plat::position(file);

  // The copy, when one is made, is written as the checks read the file,
  // under a temporary name: the file is read once.
  PendingCopy copy;
  CopyTap* tap = nullptr;
  if (copyWhileChecking(file, fileSize, programPath, openPath) && startCopy(&copy)) {
    pendingCopy = &copy;
    tap = &copy.tap;
  }

  if (!options.X) {
    ModelCheckResult check = checkModelInFile(file, static_cast<int16_t>(minMajor),
                                              static_cast<int16_t>(minMinor), currentModel, tap);
    if (check == ReadError) failReleasingNothing(MsgReadError);
    if (check == OtherModel) failReleasingNothing(MsgOtherModel);
    if (check == VersionTooOld) failReleasingNothing(MsgVersionTooOld);
  }
  stopOnBreak();

  plat::stdoutLine(MsgFindingOffset);
  PlaceOffset record;
  uint32_t recordAt = 0;
  PlaceOffsetSearch search = findPlaceOffsetInFile(file, &record, &recordAt, tap);
  if (search == PlaceOffsetSearch::ReadError) failReleasingNothing(MsgReadError);
  if (search == PlaceOffsetSearch::Missing) failReleasingNothing(MsgNoPlaceOffset);
  stopOnBreak();
  // The firmware reads the image at Place_Offset.Value in the file the
  // request names: a value at or past the end of the file names no image,
  // and the image the model check saw lies directly behind the record. Any
  // other value would have the firmware flash bytes nobody checked.
  uint32_t value = placeOffsetValue(record);
  if (value >= fileSize) failReleasingNothing(MsgValueOutsideFile);
  if (value != recordAt + sizeof(PlaceOffset)) failReleasingNothing(MsgValueNotBehindRecord);

  RequestPlan plan = planRequest(programPath, openPath, record);
  String imageName = imageNameOf(record);
  if (plan.copyNeeded && !isImageName(imageName.text(), static_cast<size_t>(imageName.textLength()))) {
    failReleasingNothing(MsgBadImageName);
  }
  plat::stdoutLine(MsgCopying);
  if (plan.copyNeeded && pendingCopy != nullptr) {
    pendingCopy = nullptr;  // finished or removed here
    CopyResult copied = finishCopy(&copy, file, fileSize, plan.copyPath.text());
    if (copied != CopyResult::Done) failReleasingNothing(copyFailureMessage(copied));
  } else if (plan.copyNeeded) {
    CopyResult copied = copyProgramFile(file, fileSize, plan.copyPath.text());
    if (copied != CopyResult::Done) failReleasingNothing(copyFailureMessage(copied));
  } else {
    if (pendingCopy != nullptr) discardCopy(pendingCopy);
    pendingCopy = nullptr;
    plat::close(file);
  }

  // The last look: no DOS call comes between here and the stored request,
  // after which Ctrl-Break changes nothing.
  stopOnBreak();
  uint32_t size = 0;
  uint8_t* request = buildUpdateRequest(requestFlags(options), record, plan.requestPath, &size);
  current.release();
  if (request == nullptr) failReleasingNothing(MsgRequestTooLong);

  smiVariablesSlot = new SmiVariables();
  uint32_t attributes = UpdateVariableAttributes;
  bool stored = smiVariablesSlot->setVariable(UpdateVariableName, UpdateVariableGuid, &attributes,
                                              &size, request);
  delete[] request;
  if (!stored) failOnConsoleReleasingSlots(String(MsgSetVariableFail));

  plat::consoleWrite(MsgSetVariableDone);
  releaseGlobals();
  if (!options.C) {
    plat::releaseInterruptHandlers();  // DOS's own for the command interpreter
    plat::runPause();
    plat::takeInterruptHandlers();  // Ctrl-Break is noted, and changes nothing now
  }
  // Whatever DOS or a write-behind disk cache still holds reaches the disk:
  // the firmware reads the file from there after the restart.
  plat::flushDisks();
  plat::warmRestart();
}
