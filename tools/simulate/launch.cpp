// Starting a program without a shell: fork and exec, the terminal passed through, its status.
#include "launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The program that ForwardSignal signals; 0 while there is none, which makes the handler do
// nothing.
volatile sig_atomic_t childPid = 0;

void ForwardSignal(int sig) {
  if (childPid > 0) ::kill(pid_t(childPid), sig);
}

struct SavedSignals {
  struct sigaction intr, quit, term, hup;
};

void InstallForwarding(SavedSignals& saved) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &saved.intr);
  ::sigaction(SIGQUIT, &ignore, &saved.quit);
  struct sigaction forward {};
  forward.sa_handler = ForwardSignal;
  sigemptyset(&forward.sa_mask);
  // Lets the waiting calls of RunProgram resume after a forwarded signal.
  forward.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &forward, &saved.term);
  ::sigaction(SIGHUP, &forward, &saved.hup);
}

void RestoreSignals(const SavedSignals& saved) {
  ::sigaction(SIGINT, &saved.intr, nullptr);
  ::sigaction(SIGQUIT, &saved.quit, nullptr);
  ::sigaction(SIGTERM, &saved.term, nullptr);
  ::sigaction(SIGHUP, &saved.hup, nullptr);
}

// In the child: default signal handling, the directory, then the program. Only async-signal-safe
// calls; an error number goes back through the pipe.
[[noreturn]] void StartChild(const std::string& path, std::vector<char*>& argv, const std::string& dir, int errPipe) {
  // An ignored signal stays ignored across an exec, so without this the program would not react to
  // Ctrl-C.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGINT, &dfl, nullptr);
  ::sigaction(SIGQUIT, &dfl, nullptr);
  ::sigaction(SIGTERM, &dfl, nullptr);
  ::sigaction(SIGHUP, &dfl, nullptr);
  int err = 0;
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    err = errno;
  } else {
    ::execv(path.c_str(), argv.data());
    err = errno;
  }
  [[maybe_unused]] ssize_t n = ::write(errPipe, &err, sizeof err);
  ::_exit(127);
}

}  // namespace

// Both pipe ends close on exec: an empty read means that the program runs, a whole int is the
// errno of the failed chdir or execv. Every return after InstallForwarding has to pass through
// RestoreSignals, or the caller goes on ignoring Ctrl-C.
LaunchResult RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& dir) {
  LaunchResult result;
  std::vector<std::string> words;
  words.push_back(path);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe(fds) != 0) {
    result.error = std::strerror(errno);
    return result;
  }
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  SavedSignals saved;
  // Installed before the fork, so that no Ctrl-C can end this process while the program is
  // starting.
  InstallForwarding(saved);
  const pid_t pid = ::fork();
  if (pid < 0) {
    result.error = std::strerror(errno);
    RestoreSignals(saved);
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  if (pid == 0) StartChild(path, argv, dir, fds[1]);

  childPid = pid;
  ::close(fds[1]);
  int childErr = 0;
  ssize_t got;
  do {
    got = ::read(fds[0], &childErr, sizeof childErr);
  } while (got < 0 && errno == EINTR);
  ::close(fds[0]);

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // Once the child is reaped its pid may be given to another process, which must not get our
  // signals.
  childPid = 0;
  RestoreSignals(saved);

  // Tested after waitpid, so that a child that failed to exec is reaped too.
  if (got == sizeof childErr) {
    result.error = std::strerror(childErr);
    return result;
  }
  if (waited < 0) {
    result.error = std::strerror(errno);
    return result;
  }
  result.started = true;
  if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) {
    // An end by SIGSEGV (11) gives signal 11 and status 139.
    result.signal = WTERMSIG(status);
    result.status = 128 + result.signal;
  }
  else
    result.status = 1;
  return result;
}

// The header keeps the mode as plain bytes to stay free of termios.h; this ties its array size to
// the real struct.
static_assert(sizeof(termios) <= 128, "TerminalGuard keeps a termios in 128 bytes");

TerminalGuard::TerminalGuard() {
  termios mode;
  if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &mode) == 0) {
    std::memcpy(mode_, &mode, sizeof mode);
    savedMode_ = true;
  }
  if (::isatty(STDOUT_FILENO)) {
    // The alternate screen: the engine's screens go there and the user's screen comes back after.
    std::fputs("\x1b[?1049h", stdout);
    std::fflush(stdout);
    ownScreen_ = true;
  }
}

TerminalGuard::~TerminalGuard() { Leave(); }

// Each part is undone only if the constructor did it, and its flag is then cleared, so an early
// call followed by the destructor restores once.
void TerminalGuard::Leave() {
  if (savedMode_) {
    termios mode;
    std::memcpy(&mode, mode_, sizeof mode);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    savedMode_ = false;
  }
  if (ownScreen_) {
    // Resets the colours, shows the cursor, then leaves the alternate screen.
    std::fputs("\x1b[0m\x1b[?25h\x1b[?1049l", stdout);
    std::fflush(stdout);
    ownScreen_ = false;
  }
}
