/*
 * Starts a host program with posix_spawn, its input from /dev/null and its output and error
 * redirected to files in a temporary folder, then waits for it and returns its exit code with both
 * files' text.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/files.h"

extern char** environ;

namespace testsupport {

ProgramRun runProgram(const std::vector<std::string>& argv) {
  // Both streams go to files: a pipe each would need polling to never stall
  // a child that fills one of them.
  TempFolder folder("pennaro-run");
  const std::string out = folder.path() + "/out", err = folder.path() + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // An empty argv is not spawned; posix_spawn does not search PATH, so args[0] must be a path.
  int spawned = argv.empty() ? -1 : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  if (spawned != 0) {
    run.err = "cannot start " + (argv.empty() ? std::string("(nothing)") : argv[0]);
    return run;
  }
  int status = 0;
  // exitCode stays -1 when waitpid fails or a signal ended the child.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = readText(out);
  run.err = readText(err);
  return run;
}

}  // namespace testsupport
