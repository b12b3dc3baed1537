// pcsim as a child process.
#include "support/pcsim_workspace.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "support/program_run.h"

namespace testsupport {

PcsimWorkspace::PcsimWorkspace(std::string pcsim, std::string programs)
    : pcsim_(std::move(pcsim)), programs_(std::move(programs)), folder_("pcsim-test") {
  // The drive folder is made here, so --drive names an existing folder even before any file is
  // put.
  std::filesystem::create_directories(drive());
}

std::string PcsimWorkspace::hostPath(const std::string& dosName) const {
  // find_first_not_of gives npos for an empty or all-backslash name, and min clamps it to size so
  // substr yields an empty string instead of throwing; "\\TOOLS\\A.EXE" maps to
  // drive()/TOOLS/A.EXE.
  std::string n = dosName.substr(std::min(dosName.find_first_not_of('\\'), dosName.size()));
  for (char& c : n)
    if (c == '\\') c = '/';
  return drive() + "/" + n;
}

void PcsimWorkspace::putFile(const std::string& from, const std::string& dosName) {
  std::filesystem::path to = hostPath(dosName);
  // Parent folders come first, so a DOS path into a new subfolder can be written.
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void PcsimWorkspace::putProgram(const std::string& name, const std::string& dosName) {
  putFile(programs_ + "/" + name, dosName);
}

void PcsimWorkspace::putBytes(const std::string& dosName, const std::vector<uint8_t>& bytes) {
  std::filesystem::path to = hostPath(dosName);
  std::filesystem::create_directories(to.parent_path());
  writeBytes(to, bytes);
}

bool PcsimWorkspace::exists(const std::string& dosName) const { return std::filesystem::exists(hostPath(dosName)); }

std::string PcsimWorkspace::writeBoard(const std::string& toml) {
  // runs_ numbers board and report files alike, so each call gets a fresh name and never
  // overwrites an earlier file.
  std::string path = dir() + "/board" + std::to_string(runs_++) + ".toml";
  writeText(path, toml);
  return path;
}

PcsimResult PcsimWorkspace::run(const std::string& board, const std::vector<std::string>& options,
                                const std::string& program, const std::vector<std::string>& args) {
  std::string reportFile = dir() + "/run" + std::to_string(runs_++) + ".json";
  std::vector<std::string> argv = {pcsim_, "--board", board, "--drive", drive(), "--report", reportFile};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("--");
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramRun run = runProgram(argv);
  PcsimResult r;
  r.status = run.exitCode;
  r.out = run.out;
  r.err = run.err;
  std::string json = readText(reportFile);
  // parse with exceptions off gives a discarded value for broken JSON instead of throwing; a
  // missing or empty report leaves report null.
  if (!json.empty()) r.report = nlohmann::json::parse(json, nullptr, false);
  return r;
}

}  // namespace testsupport
