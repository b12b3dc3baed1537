// pcsim: runs a DOS program on a simulated PC.
//
//   pcsim --board BOARD.toml --drive [L=]DIR... [--current-drive L] [--boot-drive L] [--stdout DOSPATH]
//         [--keys TEXT] [--report FILE] [--max-instructions N] [--nvram FILE]
//         [--smi-handler HANDLER] [--quiet] -- C:\PATH\PROG.EXE [ARGS...]
//
// Exit status: the program's DOS exit code; 100 after a warm restart; 2 for
// a usage error or a harness error, with one line on stderr naming the place.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "sim/pcsim/machine.h"
#include "sim/pcsim/report.h"
#include "sim/pcsim/terminal_keys.h"
#include "sim/run_outcome.h"
#include "tools/common/command_line.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"
#include "tools/common/terminal.h"

namespace {

// Help text that CLI11 prints after its option list (set with app.footer below). It repeats the
// rules that main and Machine::build enforce, so a change to drives, keys, reports or exit
// statuses should be made here too.
const char Footer[] =
    "PROGRAM is a DOS path such as C:\\TOOLS\\UPDATE.EXE and ARGS are its arguments;\n"
    "put -- before PROGRAM so that its arguments are never taken for pcsim's.\n"
    "\n"
    "--drive DIR makes the host folder DIR drive C:; --drive D=DIR adds drive D:,\n"
    "once per letter; --boot-drive names the drive the machine started from, where\n"
    "the firmware reads the update file (C: unless given). --board takes a board\n"
    "file or a folder holding BOARD.TOM (a capture). --keys gives the keys typed, in order, for the program's waits\n"
    "(such as \"pause\"); a wait for a key with none left is a harness error;\n"
    "^C is Ctrl-Break, which DOS sees at the program's next call (BREAK=ON).\n"
    "--keys-after-read holds the keys back until the program has read that\n"
    "many bytes from files. Without --keys, at a terminal, a wait takes the next\n"
    "key typed there.\n"
    "--nvram keeps the board's variables and a flashed firmware record in FILE\n"
    "from one run to the next. --report writes the run as JSON: how it ended,\n"
    "the console and the standard output, every SMI, the variables, the update,\n"
    "the firmware before and after, the figures.\n"
    "\n"
    "Unless --quiet, pcsim shows the console and the standard output as they\n"
    "come and ends with one line saying how the run ended (colour only on a\n"
    "terminal, never with NO_COLOR set); a long run shows its progress on\n"
    "standard error when that is a terminal.\n"
    "\n"
    "Exit status: the program's DOS exit code; 100 after the warm restart; 2 for\n"
    "a usage error or a harness error (a board file that cannot be used, a\n"
    "processor fault, an instruction a 386 lacks, the instruction limit, a wait\n"
    "for a key with none left), with one line on stderr.\n";

// Prints one line on stderr, prefixed "pcsim: ", and returns HarnessError (2), so main can end
// with `return harness(why)` and give that status.
int harness(const std::string& reason) {
  std::fprintf(stderr, "pcsim: %s\n", reason.c_str());
  return pcsim::HarnessError;
}

// Accepts "d" or "d:" when the first character is a letter, and returns it in upper case. Anything
// else returns 0, which callers test as false: "e:" gives 'E', while "EE", "1" and "e:x" give 0.
char driveLetter(const std::string& v) {
  if ((v.size() == 1 || (v.size() == 2 && v[1] == ':')) && std::isalpha(static_cast<unsigned char>(v[0])))
    return char(std::toupper(static_cast<unsigned char>(v[0])));
  return 0;
}

// "DIR" is drive C:; "D=DIR" is drive D:.
bool addDrive(const std::string& v, pcsim::Options& o, std::string& error) {
  // Without an "L=" prefix the folder is drive C. "D=/data" becomes D with folder "/data". A bare
  // value whose second character is '=' after a letter is always read as a drive prefix, and "D="
  // alone leaves an empty folder and fails below.
  char letter = 'C';
  std::string folder = v;
  if (v.size() >= 2 && v[1] == '=' && driveLetter(v.substr(0, 1))) {
    letter = driveLetter(v.substr(0, 1));
    folder = v.substr(2);
  }
  if (folder.empty()) {
    error = "--drive " + v + " names no folder";
    return false;
  }
  // emplace reports false when the letter is already in the map. So a letter given twice is a
  // usage error, including two bare folders that both mean C:, rather than the first one being
  // kept silently.
  if (!o.drives.emplace(letter, folder).second) {
    error = std::string("--drive gives drive ") + letter + ": twice";
    return false;
  }
  return true;
}

// The values that need more than CLI11's checks. False with a usage error.
bool takeValues(const std::vector<std::string>& drives, const std::string& currentDrive,
                const std::string& bootDrive, const std::string& maxInstructions, pcsim::Options& o,
                std::string& error) {
  // Entries are taken in the order given, and the first bad one ends the check with its error.
  for (const std::string& d : drives)
    if (!addDrive(d, o, error)) return false;
  // The assignment inside the condition both stores the letter and tests it, so driveLetter's 0
  // means failure. An empty value leaves the default in Options.
  if (!currentDrive.empty() && !(o.currentDrive = driveLetter(currentDrive))) {
    error = "--current-drive wants a drive letter";
    return false;
  }
  if (!bootDrive.empty() && !(o.bootDrive = driveLetter(bootDrive))) {
    error = "--boot-drive wants a drive letter";
    return false;
  }
  if (!maxInstructions.empty()) {
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hex or leading-0 octal. The checks demand that parsing reach the
    // end of the string and that the value be non-zero. A leading '-' is refused because strtoull
    // accepts a minus sign and negates the result into a huge unsigned count.
    o.maxInstructions = std::strtoull(maxInstructions.c_str(), &end, 0);
    if (!end || *end || !o.maxInstructions || maxInstructions[0] == '-') {
      error = "--max-instructions wants a positive number";
      return false;
    }
  }
  return true;
}

// A report that cannot be written only prints a line here. It does not change the exit status,
// because this is used for the interim reports, not the final one.
void writeReport(const std::string& path, const std::string& json) {
  std::string error;
  std::vector<uint8_t> bytes(json.begin(), json.end());
  if (!tool::writeOutput(path, bytes, error)) std::fprintf(stderr, "pcsim: the report: %s\n", error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Run a DOS program on a simulated PC.", "pcsim");
  tool::setUpCommandLine(app);
  app.footer(Footer);
  pcsim::Options options;
  std::vector<std::string> drives;
  std::string currentDrive, bootDrive, maxInstructions, keysAfterRead;
  bool quiet = false;
  app.add_option("--board", options.boardFile, "The board: a board file, or a folder with BOARD.TOM")
      ->type_name("BOARD.toml")->required();
  app.add_option("--drive", drives, "A host folder as drive C: (DIR) or as another drive (D=DIR); repeatable")
      ->type_name("[L=]DIR")->required()->expected(1)->take_all();
  app.add_option("--current-drive", currentDrive, "The drive current at the start (default C)")->type_name("L");
  app.add_option("--boot-drive", bootDrive,
                 "The drive the machine started from (default C): DOS names it, the firmware reads from it")
      ->type_name("L");
  app.add_option("--stdout", options.stdoutFile, "Redirect standard output into a DOS file, as > does")
      ->type_name("DOSPATH");
  CLI::Option* keys = app.add_option("--keys", options.keys, "The keys typed, in order (^C: Ctrl-Break)")->type_name("TEXT");
  app.add_option("--keys-after-read", keysAfterRead,
                 "The keys come only once the program's file reads have delivered BYTES bytes")
      ->type_name("BYTES");
  app.add_option("--report", options.reportFile, "Write the run's JSON report to FILE")->type_name("FILE");
  app.add_option("--max-instructions", maxInstructions, "Stop the program after N instructions (a harness error)")
      ->type_name("N");
  app.add_option("--nvram", options.nvramFile, "Keep the board's variable store in FILE (overrides [nvram])")
      ->type_name("FILE");
  app.add_option("--smi-handler", options.smiHandler,
                 "Replace the board's SMI handler: store, ignore, busy-once, busy, status or status=N")
      ->type_name("HANDLER");
  app.add_flag("--quiet", quiet, "Show neither the program's output nor the outcome line");
  app.add_option("program", options.program, "The program's DOS path")->type_name("PROGRAM")->required();
  app.add_option("args", options.args, "The program's arguments")->type_name("ARGS");
  // A result of 0 or more is an exit status to return at once; a negative one means go on.
  int end = tool::parseCommandLine(app, argc, argv);
  if (end >= 0) return end;
  // Taken from the option's count, not from options.keys being empty, so --keys "" still counts as
  // given and turns off reading keys from the terminal.
  const bool keysGiven = keys->count() > 0;
  std::string error;
  if (!takeValues(drives, currentDrive, bootDrive, maxInstructions, options, error)) return tool::usageError(app, error);
  // Same parse and checks as --max-instructions, except that 0 is allowed.
  if (!keysAfterRead.empty()) {
    char* end = nullptr;
    options.keysAfterRead = std::strtoull(keysAfterRead.c_str(), &end, 0);
    if (!end || *end || keysAfterRead[0] == '-') return tool::usageError(app, "--keys-after-read wants a number of bytes");
  }

  // The report is refused before anything runs when it cannot be written
  // or would be written over a file the run reads; a report from an
  // earlier run then stays as it is.
  if (!options.reportFile.empty() && !tool::checkOutput(options.reportFile, error))
    return harness("the report: " + error);
  pcsim::Machine machine;
  // True, with why set, when the report would overwrite the program's host file, any file read so
  // far, or the nvram store (as given on the command line or as the board file set it). A match
  // with an input takes precedence, because the store loop only fills why while input is empty.
  auto reportOverInput = [&options, &machine](std::string& why) {
    if (options.reportFile.empty()) return false;
    std::string input = pcsim::sameAsInput(options.reportFile, {machine.programFile()});
    if (!input.empty()) why = "is the same file as the input " + input;
    for (const std::string& store : {options.nvramFile, machine.nvramFile()})
      if (input.empty() && !store.empty() && tool::sameOutput(options.reportFile, store))
        why = "is the same file as the nvram file " + store;
    if (why.empty()) return false;
    why = "the report: " + options.reportFile + ": " + why + "; refused as the output";
    return true;
  };
  // Otherwise this run's report replaces it from the start: when the
  // harness stops before the program starts, that report says why.
  auto stopBeforeStart = [&options, &reportOverInput](const std::string& reason) {
    // Before the program starts, a "not started" report naming the reason is written unless it
    // would land on an input. Either way the reason goes to stderr with status 2.
    std::string why;
    if (reportOverInput(why)) return harness(why);
    if (!options.reportFile.empty()) writeReport(options.reportFile, pcsim::notStartedJson(reason));
    return harness(reason);
  };
  // Every drive folder is checked before the machine is built; the first unusable one stops the
  // run.
  for (const auto& [letter, folder] : options.drives)
    if (!tool::checkInputFolder(folder, error)) return stopBeforeStart(std::string("drive ") + letter + ": " + error);
  if (!machine.build(options, error)) return stopBeforeStart(error);
  std::string why;
  // Checked again now that build has set the program's host file and the board's nvram file, which
  // were not known before.
  if (reportOverInput(why)) return harness(why);
  // A run stopped by a signal leaves this report, not an earlier run's.
  if (!options.reportFile.empty()) writeReport(options.reportFile, pcsim::notStartedJson(pcsim::StoppedRun));
  pcsim::Session& session = machine.session();
  // The one decision about colour serves both the console echo and the outcome line.
  const bool colour = tool::colourWanted(STDOUT_FILENO);
  session.echo = !quiet;
  session.colour = colour;
  // Without --keys at a terminal, a wait for a key waits for the user.
  if (!keysGiven && pcsim::isKeyboard(STDIN_FILENO))
    session.terminalKey = [] { return pcsim::readTerminalKey(STDIN_FILENO); };
  // A long run shows how far it is, on a terminal only.
  if (!quiet && isatty(STDERR_FILENO) == 1) {
    // The closure holds session by reference; session lives in machine, which outlives run().
    session.progress = [&session] {
      session.showProgress("pcsim: " + std::to_string(session.dosReadBytes) + " bytes read, " +
                           std::to_string(session.instructions) + " instructions");
    };
  }
  // No int21 override, so the DOS service handles every INT 21h.
  machine.run();
  // The progress line and any unfinished console row are closed first, so the outcome line starts
  // on a clean line.
  session.clearProgress();
  if (session.echo) session.consoleNewRow();
  // A store that could not be saved keeps nothing of the run: a harness
  // error, whatever the program did.
  const std::string& storeError = session.board.saveError();
  // The program's own ending is kept before the override below. The outcome line then still tells
  // Exit or Restart, with storeError passed beside it, while the report and the exit status see
  // the harness error.
  const pcsim::End programEnd = session.end;
  // An earlier harness error keeps its own message rather than the store's.
  if (!storeError.empty() && session.end != pcsim::End::HarnessError) {
    session.end = pcsim::End::HarnessError;
    session.error = "the nvram store was not saved: " + storeError;
  }

  // When the final report cannot be written, the run returns 2 at once, whatever the program did,
  // and no outcome line is printed.
  if (!options.reportFile.empty()) {
    std::string json = pcsim::reportJson(session);
    if (!tool::writeOutput(options.reportFile, std::vector<uint8_t>(json.begin(), json.end()), error))
      return harness("the report cannot be written: " + error);
  }
  if (!quiet) {
    // Restart and Exit map across directly; any other ending, including a store failure only when
    // the program itself had failed, becomes HarnessError.
    sim::RunEnd runEnd{programEnd == pcsim::End::Restart ? sim::RunEnd::Restart
                       : programEnd == pcsim::End::Exit    ? sim::RunEnd::Exit
                                                           : sim::RunEnd::HarnessError,
                       session.exitCode, storeError};
    sim::Outcome outcome =
        sim::runOutcome(runEnd, session.board.update(), session.firmwareBefore, session.board.firmwareRecord());
    std::fputs(sim::outcomeLine("pcsim", outcome, colour).c_str(), stdout);
    std::fflush(stdout);
  }
  // failed() is true for every ending other than Exit or Restart, including the store override
  // above. Those print session.error and return 2; otherwise the status is the program's exit code
  // or 100.
  if (machine.failed()) return harness(session.error);
  return machine.exitStatus();
}
