// pcsim as a child process.
#include "pcsim_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pcsimtest {

namespace {
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string hostName(const std::string& dosName) {
  std::string n = dosName;
  for (char& c : n)
    if (c == '\\') c = '/';
  return n;
}
}  // namespace

Workspace::Workspace() {
  char tmpl[] = "/tmp/pcsim-test-XXXXXX";
  dir_ = mkdtemp(tmpl);
  std::filesystem::create_directories(drive());
}

Workspace::~Workspace() { std::filesystem::remove_all(dir_); }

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
  std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool Workspace::exists(const std::string& dosName) const {
  return std::filesystem::exists(drive() + "/" + hostName(dosName));
}

std::string Workspace::writeBoard(const std::string& toml) {
  std::string path = dir_ + "/board" + std::to_string(runs_++) + ".toml";
  std::ofstream(path) << toml;
  return path;
}

Result Workspace::run(const std::string& board, const std::vector<std::string>& options, const std::string& program,
                      const std::vector<std::string>& args) {
  std::string base = dir_ + "/run" + std::to_string(runs_++);
  std::string cmd = quoted(PCSIM) + " --board " + quoted(board) + " --drive " + quoted(drive()) + " --report " +
                    quoted(base + ".json");
  for (const std::string& o : options) cmd += " " + quoted(o);
  cmd += " -- " + quoted(program);
  for (const std::string& a : args) cmd += " " + quoted(a);
  cmd += " >" + quoted(base + ".out") + " 2>" + quoted(base + ".err") + " </dev/null";
  Result r;
  int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(base + ".out");
  r.err = slurp(base + ".err");
  std::string json = slurp(base + ".json");
  if (!json.empty()) r.report = nlohmann::json::parse(json, nullptr, false);
  return r;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string hex8(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%08x", v);
  return s;
}

}  // namespace pcsimtest
