// pennaro-pack verify and list on shipped files as the program and the
// firmware see them: a good file, damaged ones (cut off, a flipped byte, a
// Value off by one), records hidden from the program's searches, and boards
// whose record the image does or does not suit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "app/messages.h"
#include "firmware/bios_info_record.h"
#include "image_files.h"
#include "support/program_run.h"
#include "tool_run.h"

namespace {

using imagetest::Bytes;
using imagetest::concat;
using nlohmann::json;

// Size of the MZ program that loadImage builds; list reports it as 1000 bytes (header 32, load
// image 968), and the Place_Offset record begins right at this offset (3E8h).
const uint32_t LoadSize = 1000;
// Place_Offset takes 23 bytes, so the image begins at 1000 + 23 = 1023 (3FFh), the only Value the
// program accepts.
const uint32_t ImageAt = LoadSize + 23;
// BIOS.BIN puts 3000 filler bytes before its record, so after packing the record lies at 1023 +
// 3000 = 4023 (FB7h), the offset that list and the hidden-record case report.
const uint32_t RecordAt = ImageAt + 3000;  // in the shipped file

// Each test gets a fresh drive folder holding a packed GOOD.EXE and a set of board files, and runs
// pennaro-pack against copies or altered versions of that file.
class Verify : public testing::Test {
 protected:
  // The order matters: both inputs must be written before the pack run, and good_ can only be read
  // once that run has succeeded.
  void SetUp() override {
    // The trailing slash lets every file name be appended directly.
    dir_ = drive_.folder() + "/";
    testsupport::writeBytes(dir_ + "PENNARO.EXE", imagetest::loadImage(LoadSize, "TESTMODEL"));
    // The 64-byte record sits between 3000 and 100 filler bytes; the list test reads its version
    // back as 2.05.
    testsupport::writeBytes(dir_ + "BIOS.BIN", concat({imagetest::filler(3000),
                                                        imagetest::bytesOf(imagetest::makeRecord("TESTMODEL", 2, 5, 2, 0)),
                                                        imagetest::filler(100)}));
    // Packing under the name NEWBIOS gives the image name that later text checks expect.
    testsupport::ProgramRun run = imagetest::runPack({"--exe", dir_ + "PENNARO.EXE", "--image", dir_ + "BIOS.BIN",
                                                      "--name", "NEWBIOS", "--output", dir_ + "GOOD.EXE"});
    // ASSERT ends SetUp here, so no test runs against a missing GOOD.EXE.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    good_ = testsupport::readBytes(dir_ + "GOOD.EXE");
    board("SAME", "[firmware]\nmodel = \"TESTMODEL\"\nversion = \"P2.00\"\nmin_version = \"2.00\"\n[acpi]\n");
    // Identical to SAME except for the model's letter case, which verify reports as a failed
    // firmwareRecord check while still predicting that the update would be scheduled.
    board("LOWER", "[firmware]\nmodel = \"testmodel\"\nversion = \"P2.00\"\nmin_version = \"2.00\"\n[acpi]\n");
    board("OTHER", "[firmware]\nmodel = \"OTHERBOARD\"\n");
    // A minimum of 3.00 is above the image's 2.05, so the outcome is the version-too-old message.
    board("NEWER", "[firmware]\nmodel = \"TESTMODEL\"\nversion = \"P3.00\"\nmin_version = \"3.00\"\n");
    // No [firmware] table, so the board carries no firmware record at all.
    board("NONE", "name = \"no record\"\n");
    // A valid record whose last 16 bytes lie past FFFFFh: neither the
    // program nor the firmware takes it.
    Bytes cross = imagetest::bytesOf(imagetest::makeRecord("TESTMODEL", 2, 0, 2, 0));
    // The first 48 bytes go at FFFD0h and fill up to FFFFFh, and the remaining 16 go at 100000h,
    // so the record straddles the 1 MB line.
    testsupport::writeBytes(dir_ + "CROSS.BIN", Bytes(cross.begin(), cross.begin() + 48));
    testsupport::writeBytes(dir_ + "HIGH.BIN", Bytes(cross.begin() + 48, cross.end()));
    board("CROSSING", "name = \"record across FFFFFh\"\n[[memory]]\naddress = 0xFFFD0\nfile = \"CROSS.BIN\"\n"
                      "[[memory]]\naddress = 0x100000\nfile = \"HIGH.BIN\"\n");
  }
  // Writes NAME.toml into the folder; tests then pass the same NAME to verify().
  void board(const std::string& name, const std::string& text) { testsupport::writeText(dir_ + name + ".toml", text); }

  // Runs verify --json on bytes; the failed checks' ids, the outcome and
  // the whole object.
  struct Result {
    // The fields are filled from the run even when its output is not JSON, so a failure can print
    // err.
    int exitCode;
    // Ids of the checks whose ok is false; this stays empty when the output cannot be parsed.
    std::set<std::string> failed;
    // Stays empty when the object has no string outcome, which is what the cases without a board
    // expect.
    std::string outcome;
    json object;
    std::string err;
    std::string out;
  };
  // Each call overwrites V.EXE, so a later run that names V.EXE sees the last bytes verified;
  // --board is added only when a name is given.
  Result verify(const Bytes& file, const std::string& boardName = "") {
    testsupport::writeBytes(dir_ + "V.EXE", file);
    std::vector<std::string> args = {"verify", dir_ + "V.EXE", "--json"};
    if (!boardName.empty()) args.insert(args.end(), {"--board", dir_ + boardName + ".toml"});
    testsupport::ProgramRun run = imagetest::runPack(args);
    Result r{run.exitCode, {}, "", json(), run.err, run.out};
    // With exceptions turned off, parse returns a discarded value instead of throwing; the caller
    // then asserts on is_discarded and prints stderr.
    r.object = json::parse(run.out, nullptr, false);
    if (r.object.is_discarded()) return r;
    for (const json& c : r.object["checks"])
      if (!c["ok"].get<bool>()) r.failed.insert(c["check"].get<std::string>());
    if (r.object["outcome"].is_string()) r.outcome = r.object["outcome"];
    return r;
  }
  // Returns the detail of the first check with this id, or "" when there is none, so the caller's
  // search for a fragment fails visibly rather than crashing.
  std::string detail(const Result& r, const std::string& id) {
    for (const json& c : r.object["checks"])
      if (c["check"] == id) return c["detail"];
    return "";
  }

  imagetest::Drive drive_;
  std::string dir_;
  Bytes good_;
};

// b is taken by value, so good_ stays unchanged; the value is written little-endian into bytes 8
// to 11 of Place_Offset, for example 1024 becomes 00 04 00 00.
Bytes withValue(Bytes b, uint32_t value) {
  for (int i = 0; i < 4; ++i) b[LoadSize + 8 + i] = static_cast<uint8_t>(value >> (8 * i));
  return b;
}

// The ImageName field spans bytes 12 to 22 of Place_Offset (12 + 11 = 23). Shorter names are
// padded with zeros, and names longer than 11 characters are cut short.
Bytes withName(Bytes b, const char* name) {
  for (size_t i = 0; i < 11; ++i) b[LoadSize + 12 + i] = i < std::strlen(name) ? static_cast<uint8_t>(name[i]) : 0;
  return b;
}

TEST_F(Verify, ShippedFilesAndBoards) {
  Bytes flipped = good_;
  flipped[RecordAt + 50] ^= 0x01;  // the Tag: the model and version stay, the sum breaks
  // Keeps 30 of the record's 64 bytes; the program reads the rest as zeros.
  Bytes cut(good_.begin(), good_.begin() + RecordAt + 30);
  // The file ends 10 bytes before the record, so no record is left to find and the board's model
  // looks foreign.
  Bytes shortened(good_.begin(), good_.begin() + RecordAt - 10);
  Bytes hidden = good_;  // a "$C" 10 bytes before the record: its 64 bytes swallow the record's start
  hidden[RecordAt - 10] = '$';
  hidden[RecordAt - 9] = 'C';
  // Built by hand: a "$" at offset 1000, then 5 filler bytes, then Place_Offset at 1006 with Value
  // 1029, pointing just past its own 23 bytes, then the BIOS image.
  Bytes placeOffsetHidden = concat({imagetest::loadImage(LoadSize, "TESTMODEL"), imagetest::text("$"),
                                     imagetest::filler(5), imagetest::placeOffsetBytes(ImageAt + 6, "NEWBIOS"),
                                     testsupport::readBytes(dir_ + "BIOS.BIN")});
  // failed must match exactly, and fragment has to appear in the detail of the check named by
  // check.
  struct Case {
    const char* what;
    Bytes file;
    std::string board;
    std::set<std::string> failed;
    std::string outcome;  // "" without a board
    std::string check;    // whose detail holds fragment
    std::string fragment;
  };
  const Case cases[] = {
      {"good", good_, "", {}, "", "placeOffset", "at offset 1000, directly behind the load image"},
      {"good on its board", good_, "SAME", {}, "would schedule", "modelCheck", "not older than its minimum 2.00"},
      // The program takes the cut-off record, its missing bytes zeros: version 0.00.
      {"cut off in the record", cut, "SAME", {"imageRecord", "firmwareRecord", "modelCheck"}, MsgVersionTooOld,
       "imageRecord", "cut off by the end of the file"},
      {"cut off before the record", shortened, "SAME", {"imageRecord", "firmwareRecord", "modelCheck"}, MsgOtherModel,
       "imageRecord", "the program's scan finds none"},
      {"a flipped byte in the image's record", flipped, "SAME", {"imageRecord", "firmwareRecord"}, "would schedule",
       "imageRecord", "sum INVALID"},
      // The program refuses a Value anywhere but directly behind the record.
      {"Value off by one", withValue(good_, ImageAt + 1), "SAME", {"value"}, MsgValueNotBehindRecord,
       "value", "the image begins at 1023"},
      {"Value one short", withValue(good_, ImageAt - 1), "SAME", {"value"}, MsgValueNotBehindRecord,
       "value", "the image begins at 1023"},
      {"Value at the end of the file", withValue(good_, static_cast<uint32_t>(good_.size())), "SAME",
       {"value", "firmwareRecord"}, MsgValueOutsideFile, "value", "at or beyond the end of the file"},
      {"a device name", withName(good_, "NUL"), "SAME", {"imageName"},
       std::string(MsgBadImageName) + " (when started outside the root directory)", "imageName",
       "the name of a DOS device"},
      {"a name DOS does not take", withName(good_, "A+B"), "", {"imageName"}, "", "imageName",
       "a DOS base name takes letters"},
      {"a \"$C\" that hides the record", hidden, "SAME", {"imageRecord", "modelCheck"}, MsgOtherModel,
       "imageRecord", "the one at offset 4023 is hidden by the \"$C\" at offset 4013"},
      {"a \"$\" that hides the Place_Offset", placeOffsetHidden, "SAME", {"placeOffset"}, MsgNoPlaceOffset,
       "placeOffset", "the one at offset 1006 is hidden by the \"$\" at offset 1000"},
      {"another model's board", good_, "OTHER", {"modelCheck"}, MsgOtherModel, "modelCheck", "the board is \"OTHERBOARD\""},
      {"a board that wants 3.00", good_, "NEWER", {"modelCheck"}, MsgVersionTooOld, "modelCheck", "below the board's minimum 3.00"},
      {"a board without a record", good_, "NONE", {"board"}, MsgNotThisPlatform, "board", "no valid firmware information"},
      {"a board whose record runs past FFFFFh", good_, "CROSSING", {"board"}, MsgNotThisPlatform, "board",
       "no valid firmware information"},
      {"the model in other letter case", good_, "LOWER", {"firmwareRecord"}, "would schedule",
       "firmwareRecord", "differs from the board's, letter for letter"},
  };
  // For every case the exit code is 1 and ok is false exactly when some check failed; an
  // outcome-only problem never changes the exit code.
  for (const Case& c : cases) {
    Result r = verify(c.file, c.board);
    ASSERT_FALSE(r.object.is_discarded()) << c.what << "\n" << r.err;
    EXPECT_EQ(r.failed, c.failed) << c.what;
    EXPECT_EQ(r.exitCode, c.failed.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(r.object["ok"].get<bool>(), c.failed.empty()) << c.what;
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    // A missing check gives an empty detail, so this fails and prints what was found.
    EXPECT_NE(detail(r, c.check).find(c.fragment), std::string::npos) << c.what << ": " << detail(r, c.check);
  }
}

// What the board does with the request: verify predicts what its board
// file settles (no ACPI tables, SMI_CMD 0, a handler that does not store)
// and names what it leaves open (tables in a raw ROM area, disk faults).
TEST_F(Verify, TheRequestOnTheBoard) {
  // Every board in this test starts with this record, which TESTMODEL 2.05 suits, and only the
  // text after it changes.
  const std::string record = "[firmware]\nmodel = \"TESTMODEL\"\nversion = \"P2.00\"\nmin_version = \"2.00\"\n";
  // 4 KB of FFh mapped as a raw ROM area, which the program searches for tables that are not
  // there.
  testsupport::writeBytes(dir_ + "ROM.BIN", imagetest::filler(0x1000, 0xFF));
  // The outcome text for every case whose handler does not store the request.
  const std::string fail = "Set Varible Fail !!";
  const std::string diskOpen = "the board's disk faults ([disk]) spare the program's file and its copy";
  struct Case {
    const char* name;
    std::string text;  // behind the board's record
    int stores;        // the variableStore check: 1 holds, 0 fails, -1 not made (not checked)
    std::string outcome;
    std::string fragment;  // of the variableStore detail, or of what is not checked
    size_t notChecked;
  } cases[] = {
      {"ACPI", "[acpi]\n", 1, "would schedule", "SMI_CMD B2h from the FADT; the handler stores", 0},
      {"NOACPI", "", 0, fail, "no ACPI tables ([acpi])", 0},
      {"SMI0", "[acpi]\nsmi_cmd = 0\n", 0, fail, "SMI_CMD is 0", 0},
      {"PORT", "[acpi]\nsmi_cmd = 0x52E\n", 1, "would schedule", "SMI_CMD 052Eh", 0},
      {"IGNORE", "[acpi]\n[smi]\nhandler = \"ignore\"\n", 0, fail, "goes unanswered", 0},
      {"BUSY", "[acpi]\n[smi]\nhandler = \"busy\"\n", 0, fail, "busy (87h); the program asks twice", 0},
      {"BUSYONCE", "[acpi]\n[smi]\nhandler = \"busy-once\"\n", 1, "would schedule", "busy (87h) once, then stores", 0},
      {"STATUS", "[acpi]\n[smi]\nhandler = \"status\"\nstatus = 0x8E\n", 0, fail, "answers 8Eh", 0},
      {"STATUS0", "[acpi]\n[smi]\nhandler = \"status\"\nstatus = 0\n", 0,
       "Set Varible Successfully !!, but the request is not stored: no update at the restart", "without storing", 0},
      // A handler that does not store fails whatever tables the program finds.
      {"RAWIGNORE", "[[memory]]\naddress = 0xE0000\nfile = \"ROM.BIN\"\n[smi]\nhandler = \"ignore\"\n", 0, fail,
       "goes unanswered", 0},
      {"RAW", "[[memory]]\naddress = 0xE0000\nfile = \"ROM.BIN\"\n", -1,
       "would schedule, if the board's variable service stores the request", "the ACPI tables", 1},
      {"RAWHIGH", "[acpi]\n[[memory]]\naddress = 0x200000\nfile = \"ROM.BIN\"\n", 1, "would schedule",
       "SMI_CMD B2h", 0},
      {"DISK", "[acpi]\n[disk]\nfree_bytes = 1000\n", 1, "would schedule, if " + diskOpen, "the disk's faults", 1},
      {"DISKFAIL", "[disk]\nread_only = [\"\\\\NEWBIOS.EXE\"]\n", 0, fail + " (if " + diskOpen + ")",
       "the disk's faults", 1},
      {"BOTH", "[[memory]]\naddress = 0xE0000\nfile = \"ROM.BIN\"\n[disk]\nread_error_at = 5\n", -1,
       "would schedule, if the board's variable service stores the request and " + diskOpen, "the disk's faults", 2},
  };
  // Each case writes its own board file and verifies the unaltered good_.
  for (const Case& c : cases) {
    board(c.name, record + c.text);
    Result r = verify(good_, c.name);
    ASSERT_FALSE(r.object.is_discarded()) << c.name << "\n" << r.err;
    EXPECT_EQ(r.outcome, c.outcome) << c.name;
    const json& open = r.object["notChecked"];
    // notChecked lists what verify leaves open: the ACPI tables in a raw ROM area, the disk
    // faults, or both.
    ASSERT_EQ(open.size(), c.notChecked) << c.name << ": " << open.dump();
    bool checked = false;
    // A variableStore check is present only when the board file settles the request; the -1 cases
    // leave it out.
    for (const json& k : r.object["checks"]) checked = checked || k["check"] == "variableStore";
    EXPECT_EQ(checked, c.stores >= 0) << c.name;
    // Only variableStore ever fails here; the -1 cases and the open items fail no check.
    if (c.stores == 0) EXPECT_EQ(r.failed, std::set<std::string>{"variableStore"}) << c.name;
    else EXPECT_TRUE(r.failed.empty()) << c.name;
    // Open items never fail: exit 1 comes only from a failed variableStore check.
    EXPECT_EQ(r.exitCode, c.stores == 0 ? 1 : 0) << c.name;
    // The -1 cases have no variableStore detail, so the fragment is also searched for in the
    // dumped notChecked list.
    std::string where = detail(r, "variableStore") + open.dump();
    EXPECT_NE(where.find(c.fragment), std::string::npos) << c.name << ": " << where;
  }
  // The text names what is not checked, after the outcome.
  testsupport::ProgramRun run = imagetest::runPack({"verify", dir_ + "V.EXE", "--board", dir_ + "BOTH.toml"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The label is padded to the same column as the other text lines.
  EXPECT_NE(run.out.find("\nnot checked          the ACPI tables: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nnot checked          the disk's faults"), std::string::npos) << run.out;
}

// A board that pcsim refuses, verify refuses with the same line, before
// predicting anything.
TEST_F(Verify, ABoardPcsimRefusesIsRefused) {
  // 64 bytes at 100000h run to 10003Fh, so OVERLAP's second region at 100020h lies on top of them.
  testsupport::writeBytes(dir_ + "R64.BIN", imagetest::filler(64, 0x11));
  std::filesystem::create_directory(dir_ + "EMPTYCAP");
  // BOARD.TOM names ROM.BIN, which the folder lacks; that gives the CAPTURE case its error.
  testsupport::writeText(dir_ + "EMPTYCAP/BOARD.TOM", "[[memory]]\naddress = 0xE0000\nfile = \"ROM.BIN\"\n");
  struct Case {
    const char* name;
    std::string text;  // empty: the board is the folder EMPTYCAP
    std::string reason;
  } cases[] = {
      {"UNKNOWN", "[firmware]\nmodel = \"TESTMODEL\"\nmodle = 1\n", "unknown key firmware.modle"},
      {"TYPE", "[firmware]\nmodel = \"TESTMODEL\"\n[acpi]\nsmi_cmd = \"B2\"\n",
       "acpi.smi_cmd must be an integer from 0 to 65535"},
      {"OVERLAP",
       "[[memory]]\naddress = 0x100000\nfile = \"R64.BIN\"\n[[memory]]\naddress = 0x100020\nfile = \"GOOD.EXE\"\n",
       "[[memory]] 2 (100020h.."},
      {"BACKSLASH", "[[memory]]\naddress = 0xE0000\nfile = \"\\\\.\\\\R64.BIN\"\n",
       "memory.file \"\\.\\R64.BIN\": a path in a board file separates its names with /, not \\"},
      {"CAPTURE", "", "EMPTYCAP/ROM.BIN: No such file or directory"},
  };
  for (const Case& c : cases) {
    // The default is the folder board; cases with text replace it with their own toml file.
    std::string path = dir_ + "EMPTYCAP";
    if (!c.text.empty()) {
      board(c.name, c.text);
      path = dir_ + c.name + ".toml";
    }
    testsupport::ProgramRun run = imagetest::runPack({"verify", dir_ + "GOOD.EXE", "--board", path});
    EXPECT_EQ(run.exitCode, 1) << c.name;
    // A refused board prints no report at all.
    EXPECT_EQ(run.out, "") << c.name;
    // rfind with position 0 tests whether stderr starts with the tool's prefix followed by the
    // board's path.
    EXPECT_EQ(run.err.rfind("pennaro-pack verify: " + dir_, 0), 0u) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.name << ": " << run.err;
    // Exactly one line is written to stderr.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// The text output holds no byte outside printable ASCII (a record's field
// or a file name may), and counts no bytes behind a Place_Offset record
// that the end of the file cuts off.
TEST_F(Verify, TextIsPlainAndCountsOnlyWhatIsThere) {
  // PhaseCode E9h and Revison 07h are bytes outside printable ASCII that end up in the version
  // text.
  BiosInfoRecord odd = imagetest::makeRecord("TESTMODEL", 2, 5, 2, 0);
  odd.PhaseCode = 0xE9;
  odd.Revison = 0x07;
  // After resealing, the only change is the odd text: verify with SAME still exits 0.
  sealBiosInfoRecord(&odd);
  // Swaps in the odd record for the 64 bytes at RecordAt and leaves the file's size unchanged.
  Bytes oddFile = concat({Bytes(good_.begin(), good_.begin() + RecordAt), imagetest::bytesOf(odd),
                          Bytes(good_.begin() + RecordAt + 64, good_.end())});
  // The file name itself carries byte E9h, which the output has to escape.
  const std::string oddName = dir_ + "ODD\xE9.EXE";
  testsupport::writeBytes(oddName, oddFile);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"verify", oddName, "--board", dir_ + "SAME.toml"},
                                               std::vector<std::string>{"list", oddName}}) {
    testsupport::ProgramRun run = imagetest::runPack(args);
    EXPECT_EQ(run.exitCode, 0) << args[0] << run.err;
    // Every output byte has to be a newline or printable ASCII (20h to 7Eh).
    for (unsigned char c : run.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << args[0] << ": " << int(c);
    EXPECT_NE(run.out.find("ODD\\xE9.EXE"), std::string::npos) << run.out;
    // The non-printable bytes appear as \x escapes around the 2.05.
    EXPECT_NE(run.out.find("version \\xE92.05\\x07"), std::string::npos) << run.out;
  }
  // The cut falls before Value (bytes 8 to 11), so the image's start cannot be known.
  Bytes cut(good_.begin(), good_.begin() + LoadSize + 8);  // 8 of Place_Offset's 23 bytes
  testsupport::writeBytes(dir_ + "CUT.EXE", cut);
  testsupport::ProgramRun text = imagetest::runPack({"verify", dir_ + "CUT.EXE"});
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_NE(text.out.find("cut off by the end of the file"), std::string::npos) << text.out;
  // With no image behind the record, the text prints no image digest.
  EXPECT_EQ(text.out.find("sha256 image"), std::string::npos) << text.out;
  // Both 2^64 and any number just below it begin with these digits, so this catches a byte count
  // that wrapped below zero.
  EXPECT_EQ(text.out.find("18446744"), std::string::npos) << text.out;
  Result r = verify(cut);
  // The JSON gives null for the image digest, not a string.
  EXPECT_TRUE(r.object["sha256"]["image"].is_null()) << r.object.dump();
}

TEST_F(Verify, TextAndDigests) {
  testsupport::ProgramRun run = imagetest::runPack({"verify", dir_ + "GOOD.EXE", "--board", dir_ + "SAME.toml"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // A successful run writes nothing to stderr.
  EXPECT_EQ(run.err, "");
  for (const char* line : {"ok    Place_Offset   at offset 1000, directly behind the load image\n",
                           "ok    Value          1023 (000003FFh): where the image begins, inside the file\n",
                           "ok    image name     NEWBIOS\n", "outcome              would schedule\n",
                           "every check holds\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;

  // The digests are those sha256sum gives for the whole file and for the
  // image behind the Place_Offset record.
  testsupport::writeBytes(dir_ + "IMAGE.BIN", Bytes(good_.begin() + ImageAt, good_.end()));
  // This also writes V.EXE, which is the file the "file" digest is compared against.
  Result r = verify(good_);
  for (const auto& [key, file] : {std::pair<const char*, std::string>{"file", dir_ + "V.EXE"}, {"image", dir_ + "IMAGE.BIN"}}) {
    // sha256sum prints 64 hex digits and then the name; only the digits are compared.
    testsupport::ProgramRun sum = testsupport::runProgram({"/usr/bin/sha256sum", file});
    ASSERT_EQ(sum.exitCode, 0);
    EXPECT_EQ(r.object["sha256"][key].get<std::string>(), sum.out.substr(0, 64)) << key;
  }

  // A file that is not there, a board that is a folder: one line, exit 1.
  for (const auto& args : {std::vector<std::string>{"verify", dir_ + "NONE.EXE"},
                           std::vector<std::string>{"verify", dir_ + "GOOD.EXE", "--board", drive_.folder()}}) {
    // Each error gives one stderr line, exit 1 and no report.
    testsupport::ProgramRun bad = imagetest::runPack(args);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_EQ(bad.out, "");
  }
}

TEST_F(Verify, ACaptureFolderIsABoard) {
  // BOARDCAP.EXE's folder: BOARD.TOM, and DOS names in any case. Its ROM
  // area holds a record that wants 3.00 at E0010h.
  std::filesystem::create_directory(dir_ + "CAP");
  // 16 bytes of FFh push the record to E0000h + 10h = E0010h.
  testsupport::writeBytes(dir_ + "CAP/ROM.BIN", concat({imagetest::filler(16, 0xFF),
                                                         imagetest::bytesOf(imagetest::makeRecord("TESTMODEL", 3, 0, 3, 0))}));
  // The lower-case "rom.bin" finds ROM.BIN, matching DOS names in any case.
  testsupport::writeText(dir_ + "CAP/BOARD.TOM", "[[memory]]\naddress = 0xE0000\nfile = \"rom.bin\"\n");
  testsupport::ProgramRun run =
      imagetest::runPack({"verify", dir_ + "GOOD.EXE", "--board", dir_ + "CAP", "--json"});
  // The record wants 3.00 but the image is 2.05, so a check fails and the exit code is 1.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  json object = json::parse(run.out, nullptr, false);
  ASSERT_FALSE(object.is_discarded()) << run.out << run.err;
  EXPECT_EQ(object["board"]["address"], 0xE0010);
  EXPECT_EQ(object["board"]["minVersion"], "3.00");
  EXPECT_EQ(object["outcome"], MsgVersionTooOld);
}

TEST_F(Verify, ListShowsTheProgramsMarkersAsItsOwn) {
  testsupport::ProgramRun run = imagetest::runPack({"list", dir_ + "GOOD.EXE"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The load image carries a record-shaped marker at 32; the image's record
  // lies at 4023 (00000FB7h).
  for (const char* line : {"00000000h  MZ executable of 1000 bytes (header 32, load image 968)\n",
                           "00000020h  in the program's load image: its marker text, not a record\n",
                           "000003E8h  Place_Offset  Value 1023 (000003FFh), ImageName \"NEWBIOS\"\n",
                           "           ok    Value: 1023 (000003FFh): where the image begins, inside the file\n",
                           "00000FB7h  sum valid    model \"TESTMODEL\"",
                           "1 record(s), 1 with a valid sum"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  // The marker inside the load image is not counted as a broken record.
  EXPECT_EQ(run.out.find("INVALID"), std::string::npos) << run.out;

  // A FAIL line is a failed check: list's exit code says so, as verify's.
  testsupport::writeBytes(dir_ + "OFF.EXE", withValue(good_, ImageAt + 1));
  testsupport::ProgramRun off = imagetest::runPack({"list", dir_ + "OFF.EXE"});
  EXPECT_NE(off.out.find("           FAIL  Value: "), std::string::npos) << off.out;
  EXPECT_EQ(off.exitCode, 1) << off.out;
}

}  // namespace
