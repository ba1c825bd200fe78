// Starting a program without a shell: one fork and exec, its status, and the terminal around it.
#include "launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

volatile sig_atomic_t childPid = 0;
volatile sig_atomic_t abandonOnSecond = 0, killedForSecond = 0;
volatile sig_atomic_t stopSignal = 0;  // the first SIGINT, SIGTERM or SIGHUP of RunProgram's call
StopCounter stops;  // the SIGINT and SIGTERM passed on

void ForwardSignal(int sig, siginfo_t* info, void*) {
  // Noted even when there is no program to pass it to (before its start, after its end).
  if ((sig == SIGINT || sig == SIGTERM || sig == SIGHUP) && stopSignal == 0) stopSignal = sig;
  if (childPid <= 0) return;
  if (sig == SIGINT || sig == SIGTERM) {
    stops.Count();
    if (abandonOnSecond && stops.count >= 2) {
      // The program may not be able to end by itself (stopped, or deaf to signals): killed.
      ::kill(pid_t(childPid), SIGKILL);
      killedForSecond = 1;
      return;
    }
  }
  // A signal of the terminal (Ctrl-C in its usual mode) reached the program's group, the program
  // included; passed on it would come twice.
  if (info != nullptr && info->si_code == SI_KERNEL) return;
  ::kill(pid_t(childPid), sig);
}

struct SavedSignals {
  struct sigaction intr, quit, term, hup;
};

void InstallForwarding(SavedSignals& saved) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGQUIT, &ignore, &saved.quit);
  struct sigaction forward {};
  forward.sa_sigaction = ForwardSignal;
  sigemptyset(&forward.sa_mask);
  forward.sa_flags = SA_RESTART | SA_SIGINFO;
  ::sigaction(SIGINT, &forward, &saved.intr);
  ::sigaction(SIGTERM, &forward, &saved.term);
  ::sigaction(SIGHUP, &forward, &saved.hup);
}

void RestoreSignals(const SavedSignals& saved) {
  ::sigaction(SIGINT, &saved.intr, nullptr);
  ::sigaction(SIGQUIT, &saved.quit, nullptr);
  ::sigaction(SIGTERM, &saved.term, nullptr);
  ::sigaction(SIGHUP, &saved.hup, nullptr);
}

// In the child: the end of the parent sent as SIGTERM, default signal handling, its group, its
// files and directory, then the program. Only async-signal-safe calls; an error number goes back
// through the pipe.
[[noreturn]] void StartChild(const std::string& path, std::vector<char*>& argv, const SpawnOptions& how, int errPipe,
                             pid_t parent) {
  // An engine whose parent is gone plays for nobody: SIGTERM ends it at its next shoe (it takes
  // the signal from its start; before that the default action ends it). The signal stays set
  // across the exec. A parent that ended before this line was reached sends nothing, so the
  // child checks that it is still the parent's.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(128 + SIGTERM);
  // Every signal to its default and none blocked: the exec keeps ignored signals and the mask of
  // the thread that forked (a watch thread blocks the user's signals; a front end may ignore
  // SIGPIPE), and a program started with them could not be interrupted. The handlers go first, so
  // that no signal reaches one of this process's handlers once the mask is open.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  if (how.endSignalsHeld) {
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
  }
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (how.ownGroup) ::setpgid(0, 0);
  int err = 0;
  if (how.nullInput) {
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, 0);
  }
  if (!how.logPath.empty()) {
    const int out = ::open(how.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) err = errno;
    else {
      ::dup2(out, 1);
      if (!how.keepStderr) ::dup2(out, 2);
    }
  }
  if (err == 0 && !how.dir.empty() && ::chdir(how.dir.c_str()) != 0) err = errno;
  if (err == 0) {
    ::execv(path.c_str(), argv.data());
    err = errno;
  }
  [[maybe_unused]] ssize_t n = ::write(errPipe, &err, sizeof err);
  ::_exit(127);
}

}  // namespace

void StopCounter::Count() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  if (count == 0) {
    firstSec = now.tv_sec;
    firstNsec = now.tv_nsec;
  } else if ((now.tv_sec - firstSec) * 1000LL + (now.tv_nsec - firstNsec) / 1000000 < 100) {
    return;
  }
  if (count < 100) count = count + 1;
}

pid_t SpawnProcess(const std::string& path, const std::vector<std::string>& args, const SpawnOptions& how,
                   std::string& error) {
  std::vector<std::string> words = {path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) {
    error = std::strerror(errno);
    return -1;
  }
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return -1;
  }
  if (pid == 0) StartChild(path, argv, how, fds[1], parent);
  if (how.pidOut != nullptr) *how.pidOut = pid;
  ::close(fds[1]);
  int childErr = 0;
  ssize_t got;
  do {
    got = ::read(fds[0], &childErr, sizeof childErr);
  } while (got < 0 && errno == EINTR);
  ::close(fds[0]);
  if (got == sizeof childErr) {
    WaitProcess(pid);
    error = std::strerror(childErr);
    return -1;
  }
  return pid;
}

int StatusOfWait(int raw, int* signal) {
  if (signal != nullptr) *signal = 0;
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) {
    if (signal != nullptr) *signal = WTERMSIG(raw);
    return 128 + WTERMSIG(raw);
  }
  return 1;
}

bool WaitRaw(pid_t pid, int& raw) {
  pid_t got;
  do {
    got = ::waitpid(pid, &raw, 0);
  } while (got < 0 && errno == EINTR);
  return got >= 0;
}

int WaitProcess(pid_t pid) {
  int raw = 0;
  return WaitRaw(pid, raw) ? StatusOfWait(raw) : 1;
}

LaunchResult RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& dir,
                        bool killOnSecondStop) {
  LaunchResult result;
  SpawnOptions how;
  how.dir = dir;
  how.pidOut = &childPid;
  stops = StopCounter{};
  stopSignal = 0;
  killedForSecond = 0;
  abandonOnSecond = killOnSecondStop ? 1 : 0;
  SavedSignals saved;
  InstallForwarding(saved);
  const pid_t pid = SpawnProcess(path, args, how, result.error);
  int raw = 0;
  const bool waited = pid >= 0 && WaitRaw(pid, raw);
  const int waitError = errno;
  childPid = 0;
  RestoreSignals(saved);
  result.killedForSecond = killedForSecond != 0;
  result.stopSignal = stopSignal;
  if (pid < 0) return result;
  if (!waited) {
    result.error = std::strerror(waitError);
    return result;
  }
  result.started = true;
  result.status = StatusOfWait(raw, &result.signal);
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
