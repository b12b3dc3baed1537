#include "sim/pcsim/terminal_keys.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace pcsim {
namespace {

// The terminal's own settings while raw mode is on, for the signal
// handler; tcsetattr may be called from one.
struct termios saved;
int savedFd = -1;
const int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreAndDie(int sig) {
  if (savedFd >= 0) tcsetattr(savedFd, TCSANOW, &saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

bool isKeyboard(int fd) { return isatty(fd) == 1; }

std::optional<char> readTerminalKey(int fd) {
  struct termios raw;
  if (tcgetattr(fd, &saved) != 0) return std::nullopt;
  raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // one key, not a line, and not echoed
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  struct sigaction action{}, old[sizeof EndingSignals / sizeof EndingSignals[0]];
  action.sa_handler = restoreAndDie;
  sigemptyset(&action.sa_mask);
  savedFd = fd;
  for (size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i)
    sigaction(EndingSignals[i], &action, &old[i]);
  std::optional<char> key;
  if (tcsetattr(fd, TCSANOW, &raw) == 0) {
    char c = 0;
    ssize_t n;
    while ((n = read(fd, &c, 1)) < 0 && errno == EINTR) {
    }
    if (n == 1) key = c == '\n' ? '\r' : c;
    tcsetattr(fd, TCSANOW, &saved);
  }
  savedFd = -1;
  for (size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i)
    sigaction(EndingSignals[i], &old[i], nullptr);
  return key;
}

}  // namespace pcsim
