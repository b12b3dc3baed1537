#include "tools/common/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tool {
namespace {

// The temporary files a signal must take away. Written only with the
// signals blocked; read by the handler, which may only unlink.
const int MaxPending = 8;
char pendingPaths[MaxPending][PATH_MAX];
volatile sig_atomic_t pendingUsed[MaxPending];
const int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
const size_t TemporaryNameExtra = 8;  // the temporary name's "." and ".XXXXXX"

extern "C" void removePendingAndDie(int sig) {
  for (int i = 0; i < MaxPending; ++i)
    if (pendingUsed[i]) unlink(pendingPaths[i]);
  signal(sig, SIG_DFL);  // ends the tool as the signal would have
  raise(sig);
}

void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : CleanedSignals) {
    struct sigaction old;
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // started under nohup: stays ignored
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
  // A write past the file size limit (ulimit -f) then fails with EFBIG and
  // is reported, instead of killing the tool with its temporary file left.
  signal(SIGXFSZ, SIG_IGN);
}

class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : CleanedSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

std::string reason(const std::string& path) { return path + ": " + std::strerror(errno); }

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* refusedKind(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  if (!S_ISREG(mode)) return "is not a regular file";
  return nullptr;
}

// The file to replace or create: path itself, the existing file its links
// lead to, or the missing name the last link points at.
bool resolveTarget(const std::string& path, std::string& target, struct stat& st, bool& exists,
                   std::string& error) {
  exists = false;
  if (stat(path.c_str(), &st) == 0) {
    if (const char* kind = refusedKind(st.st_mode)) {
      error = path + ": " + kind + "; refused as the output";
      return false;
    }
    char* real = realpath(path.c_str(), nullptr);
    if (!real) {
      error = reason(path);
      return false;
    }
    target = real;
    std::free(real);
    exists = true;
    return true;
  }
  if (errno != ENOENT) {
    error = reason(path);
    return false;
  }
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link;
    if (lstat(p.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
      target = p;
      return true;
    }
    char to[PATH_MAX];
    ssize_t n = readlink(p.c_str(), to, sizeof to - 1);
    if (n < 0) {
      error = reason(p);
      return false;
    }
    to[n] = '\0';
    p = to[0] == '/' ? std::string(to) : folderOf(p) + "/" + to;
  }
  error = path + ": too many levels of symbolic links";
  return false;
}

// The target of path and whether it exists, after the checks every output
// passes before anything is created.
bool checkTarget(const std::string& path, std::string& target, struct stat& st, bool& exists, std::string& error) {
  if (path.empty()) {
    error = "the output has an empty name";
    return false;
  }
  if (!resolveTarget(path, target, st, exists, error)) return false;
  if (exists && (st.st_mode & 0222) == 0) {
    // Even where the tool could write it (as root), a file without any
    // write permission is one somebody meant to keep.
    error = path + ": is read-only; refused as the output";
    return false;
  }
  if (exists && access(target.c_str(), W_OK) != 0) {
    error = reason(path);
    return false;
  }
  const std::string folder = folderOf(target);
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = path + ": cannot create a file in " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool checkOutput(const std::string& path, std::string& error) {
  std::string target;
  struct stat st;
  bool exists = false;
  return checkTarget(path, target, st, exists, error);
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() { abandon(); }

void OutputFile::abandon() {
  SignalsBlocked blocked;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  if (slot_ >= 0) pendingUsed[slot_] = 0;
  slot_ = -1;
}

bool OutputFile::open(std::string& error) {
  installHandlers();
  struct stat st;
  bool exists = false;
  if (!checkTarget(path_, target_, st, exists, error)) return false;

  // The temporary file's name is the target's, cut so that the dot before
  // it and the six random characters behind it still fit in a name.
  std::string pattern =
      folderOf(target_) + "/." + nameOf(target_).substr(0, NAME_MAX - TemporaryNameExtra) + ".XXXXXX";
  if (pattern.size() >= PATH_MAX) {
    error = path_ + ": the path is too long";
    return false;
  }
  {
    SignalsBlocked blocked;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
      error = path_ + ": cannot create a file in " + folderOf(target_) + ": " + std::strerror(errno);
      return false;
    }
    temporary_ = name.data();
    for (int i = 0; i < MaxPending && slot_ < 0; ++i) {
      if (pendingUsed[i]) continue;
      std::memcpy(pendingPaths[i], temporary_.c_str(), temporary_.size() + 1);
      pendingUsed[i] = 1;
      slot_ = i;
    }
  }
  if (exists) {
    // The owner and group stay where the tool may keep them; another
    // user's file becomes the tool user's own, with the same permissions.
    if (fchown(fd_, st.st_uid, st.st_gid) != 0 && fchown(fd_, static_cast<uid_t>(-1), st.st_gid) != 0) {
    }
    fchmod(fd_, st.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
  return true;
}

bool OutputFile::write(const void* data, size_t size, std::string& error) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = reason(path_);
      abandon();
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (fd_ < 0) {
    error = path_ + ": not open";
    return false;
  }
  if (fsync(fd_) != 0 || close(fd_) != 0) {
    fd_ = -1;
    error = reason(path_);
    abandon();
    return false;
  }
  fd_ = -1;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = reason(path_);
    abandon();
    return false;
  }
  {
    SignalsBlocked blocked;
    temporary_.clear();
    if (slot_ >= 0) pendingUsed[slot_] = 0;
    slot_ = -1;
  }
  // The rename itself reaches the disk with the folder.
  int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  OutputFile out(path);
  return out.open(error) && out.write(bytes, error) && out.commit(error);
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool sameOutput(const std::string& a, const std::string& b) {
  if (sameFile(a, b)) return true;
  // A new file: its folder's real path and its name.
  auto where = [](const std::string& path) -> std::string {
    std::string target;
    struct stat st;
    bool exists = false;
    std::string error;
    if (!resolveTarget(path, target, st, exists, error) || exists) return "";
    char* folder = realpath(folderOf(target).c_str(), nullptr);
    if (!folder) return "";
    std::string w = std::string(folder) + "/" + nameOf(target);
    std::free(folder);
    return w;
  };
  std::string wa = where(a);
  return !wa.empty() && wa == where(b);
}

}  // namespace tool
