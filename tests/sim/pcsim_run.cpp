// pcsim as a child process.
#include "pcsim_run.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/program_run.h"

namespace pcsimtest {

namespace {
std::string hostName(const std::string& dosName) {
  std::string n = dosName;
  for (char& c : n)
    if (c == '\\') c = '/';
  return n;
}
}  // namespace

Workspace::Workspace() : folder_("pcsim-test") { std::filesystem::create_directories(drive()); }

void Workspace::putFile(const std::string& from, const std::string& dosName) {
  std::filesystem::path to = drive() + "/" + hostName(dosName);
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void Workspace::putProgram(const std::string& name, const std::string& dosName) {
  putFile(std::string(SIM_DOS_DIR) + "/" + name, dosName);
}

void Workspace::putBytes(const std::string& dosName, const std::vector<uint8_t>& bytes) {
  std::filesystem::path to = drive() + "/" + hostName(dosName);
  std::filesystem::create_directories(to.parent_path());
  testsupport::writeBytes(to, bytes);
}

bool Workspace::exists(const std::string& dosName) const {
  return std::filesystem::exists(drive() + "/" + hostName(dosName));
}

std::string Workspace::writeBoard(const std::string& toml) {
  std::string path = dir() + "/board" + std::to_string(runs_++) + ".toml";
  testsupport::writeText(path, toml);
  return path;
}

Result Workspace::run(const std::string& board, const std::vector<std::string>& options, const std::string& program,
                      const std::vector<std::string>& args) {
  std::string reportFile = dir() + "/run" + std::to_string(runs_++) + ".json";
  std::vector<std::string> argv = {PCSIM, "--board", board, "--drive", drive(), "--report", reportFile};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("--");
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::ProgramRun run = testsupport::runProgram(argv);
  Result r;
  r.status = run.exitCode;
  r.out = run.out;
  r.err = run.err;
  std::string json = testsupport::readText(reportFile);
  if (!json.empty()) r.report = nlohmann::json::parse(json, nullptr, false);
  return r;
}

std::string hex8(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%08x", v);
  return s;
}

}  // namespace pcsimtest
