// One run of the real PENNARO.EXE in pcsim, prepared from a description:
// a board file, a shipped file made by pennaro-pack (its Place_Offset record
// patched where the case asks), a drive folder, the command line. Keeps
// pcsim's exit status, its JSON report, what it echoed, and the drive's
// files before and after.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/files.h"

namespace e2e {

using Bytes = std::vector<uint8_t>;

// The firmware image behind the program: one record, built by pennaro-pack.
struct ImageSpec {
  std::string model = "DEMO-BOARD";
  std::string version = "P2.10";
  std::string minVersion = "2.00";
};

struct ShippedSpec {
  ImageSpec image;
  std::string imageName = "ABCDEFGHI";  // written into Place_Offset.ImageName (11 bytes, NUL-padded)
  bool placeOffset = true;              // false: the image directly behind the load image
  std::optional<uint32_t> value;        // Place_Offset.Value; default: the image's offset
  std::optional<uint32_t> valuePastEnd;  // Place_Offset.Value: the file's size plus this
  std::optional<int64_t> valueFromImage;  // Place_Offset.Value: the image's offset plus this
};

// A board of model DEMO-BOARD, firmware P2.05, oldest image accepted 2.00.
struct BoardSpec {
  bool record = true;
  bool acpi = true;
  std::string handler = "store";
  std::optional<uint64_t> freeBytes;         // a disk that fills up
  // A byte that cannot be read, at this offset from the start of the firmware
  // image (negative: inside the Place_Offset record before it).
  std::optional<int32_t> readErrorInImage;
  std::vector<std::string> readOnly;         // DOS paths
  bool blockMoveCache = false;               // DOS file calls leave 64 KB segment limits behind
  bool writeBehind = false;                  // a disk cache that holds written data until a flush
  std::vector<std::string> devices;          // character devices that drivers installed
  // The A20 gates: the keyboard controller (absent, or busy for this many
  // status reads after each byte), the fast gate at 92h, the BIOS's INT 15h.
  bool kbc = true;
  std::optional<int> kbcBusyReads;
  bool fastA20Gate = false;
  bool biosA20 = false;
};

struct Scenario {
  std::string program;               // C:\...\NAME.EXE: where the shipped file lies
  std::vector<std::string> options;
  ShippedSpec file;
  BoardSpec board;
  std::map<std::string, Bytes> rootFiles;  // host names of files put in the root first
  std::string keys;                        // typed for the pause
  std::string nvram;                       // a host file that keeps the board's state between runs
  std::string stdoutTo;                    // pcsim --stdout: standard output redirected to this DOS path
  // A drive D:, current when asked, holding at the program's path another
  // shipped file: the same one with this image name.
  std::string otherDriveImageName;
  bool otherDriveCurrent = false;
};

// What a case may add about the drives and the keys.
struct RunSetup {
  char bootDrive = 'C';           // pcsim --boot-drive: where the firmware reads the request's path
  std::string otherDriveVersion;  // the image version of drive D:'s file, when not the same as C:'s
  uint64_t keysAfterRead = 0;     // pcsim --keys-after-read: the keys come once this much is read
};

struct Outcome {
  int status = -1;            // pcsim's exit status: the DOS exit code, 100 after the restart, 2 harness error
  nlohmann::json report;      // null when pcsim wrote none
  std::string echo;           // pcsim's own output: console and standard output in the order written
  std::string log;            // pcsim's standard error
  Bytes program;              // the shipped file as placed on the drive
  Bytes programAfter;
  uint32_t imageOffset = 0;   // where the firmware image begins in the shipped file
  Bytes value;                // Place_Offset.Value as it lies in the record
  std::map<std::string, Bytes> rootAfter;   // files of the root directory, by host name, after the run
  std::map<std::string, Bytes> rootBefore;
  std::map<std::string, Bytes> otherDriveBefore;  // every file of drive D:, by host path below it
  std::map<std::string, Bytes> otherDriveAfter;
  std::vector<std::string> stdoutLines;     // the standard output stream, split at its line ends
};

// A folder under the system's temporary folder, removed with the object.
using WorkFolder = testsupport::TempFolder;

// Builds everything in a folder of its own and runs pcsim once.
Outcome runScenario(const Scenario& s, const RunSetup& drives = {});

// The program path "C:\D...\UPDATE.EXE" of exactly length characters, from
// nested directories of at most 8 characters each (DOS names are 8.3).
std::string nestedProgramPath(size_t length);

// The UpdateRequest as lower-case hex, composed from its fields.
std::string requestHex(uint16_t flags, const Bytes& value, const std::string& requestPath);

}  // namespace e2e
