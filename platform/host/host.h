// Host side of the platform boundary: what a test or a host tool sets up
// before it runs core code, and what it reads back afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::host {

// The end of the simulated process: plat::exitProcess and plat::warmRestart
// throw this, so a host run unwinds back to its caller instead of ending the
// test program.
struct ProcessEnd {
  int exitCode;    // the DOS exit code; -1 after a warm restart
  bool restarted;  // true when the run ended in the warm restart
};

// Drive C: is a host folder; DOS paths ("\DIR\NAME.EXT") resolve inside it,
// without regard to case.
void setDriveRoot(const std::string& folder);
const std::string& driveRoot();
// The letter plat::currentDrive() reports (C unless set); the folder above
// stands for that drive.
void setCurrentDrive(char letter);
// The letter plat::bootDrive() reports (C unless set).
void setBootDrive(char letter);

// What a run wrote: the console (direct screen output; attribute changes
// are not recorded in the text) and the standard output stream, each as
// written.
struct Output {
  std::string console;
  std::string stdoutText;
  uint8_t attribute = 7;
  int pauses = 0;  // how often "pause" ran
  int flushes = 0;  // how often DOS's buffers and a disk cache were flushed
  int commits = 0;  // how often a file was committed
  bool handlersTaken = false;  // the program's INT 23h and 24h handlers are in place
  bool handlersTakenAtPause = false;
  long long fileCalls = 0;  // file calls (DOS calls on a real machine) so far
};
Output& output();
// A new run: the output emptied, the file calls counted from 1 again.
void resetOutput();

// Echo both routes to the host's own stdout as they are written (for the
// pennaro-host tool), the banner's yellow as an ANSI colour when colour is
// on; off for tests.
void setEcho(bool on, bool colour = false);

}  // namespace plat::host

namespace plat::host {

// Faults of drive C: (a board's [disk]): a disk that holds only so many
// more bytes, a byte that cannot be read (a read that would deliver it fails
// there; the file goes on behind it), and files that are read-only (DOS
// paths, "\TOOLS\UPDATE.EXE": not created, written or removed). -1 means no
// fault.
struct DiskFaults {
  long long freeBytes = -1;
  long long readErrorAt = -1;
  // Character devices that drivers installed (EMMXXXX0, ...): a path whose
  // name is one of them, with any extension, opens the device.
  std::vector<std::string> devices;
  // Ctrl-Break pressed just before this file call (counted from 1 in the
  // run; 0: never). DOS sees it at the call: with the program's handler in
  // place it is noted, with DOS's own the process ends with exit code 0.
  long long breakAtCall = 0;
  std::vector<std::string> readOnly;
};
DiskFaults& diskFaults();

// True once a file call (a DOS service on a real machine) has run since
// plat::enterBigRealMode cleared it: plat::flatLimitMayBeLost() answers it.
bool& serviceSinceFlatLimit();

// The process end takes back what the program left open.
void closeAllFiles();
// Forgets a Ctrl-Break of the last run.
void forgetBreak();

// The host path of a DOS path on drive C: ("\DIR\NAME.EXT"), each name
// matched without regard to case; a name not present is upper-cased, as DOS
// names a new file.
std::string hostPathOf(const std::string& dosPath);

}  // namespace plat::host
