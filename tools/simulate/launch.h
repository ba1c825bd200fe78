// Starting a program without a shell: one fork and exec for every program simulate starts (the
// engine, mksettings, gnuplot, the shards, the merge), its status, and the terminal around it.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

// The SIGINT and SIGTERM of the user counted in a signal handler (async-signal-safe). A signal sent
// to a process group reaches this process once from each sender that passes it on too (timeout
// sends it to its child and to the group), so one that follows the first within 0.1 s is the
// same request and is not counted.
struct StopCounter {
  volatile sig_atomic_t count = 0;
  volatile long firstSec = 0, firstNsec = 0;
  void Count();
};

// How SpawnProcess starts a program.
struct SpawnOptions {
  std::string dir;           // its working directory; empty: the current one
  bool nullInput = false;    // stdin from /dev/null rather than inherited
  std::string logPath;       // stdout, and stderr unless keepStderr, to this file; empty: inherited
  bool keepStderr = false;
  // A process group of its own, so that a Ctrl-C of the terminal reaches only simulate, which
  // decides what the program is told.
  bool ownGroup = false;
  // Set to the child's pid at once after the fork, for a signal handler that passes signals on.
  volatile sig_atomic_t* pidOut = nullptr;
  // SIGINT and SIGTERM blocked at the program's start, for a program that takes them itself and then
  // lets them in (a shard, which ends at its next shoe with its state): a stop sent before it can
  // take them waits for it instead of killing it, which would lose the shard and the run's report.
  bool endSignalsHeld = false;
};

// Starts path with args (argv[0] is path). The child gets the default handling of every signal
// with none blocked (but for endSignalsHeld), whatever this process ignores or the calling thread blocks, and SIGTERM when
// this process ends (however it ends, SIGKILL included), so
// that no program of a run outlives the one that started it. Returns the pid, or -1 with error set
// when the program could not be started (the child is then waited for).
pid_t SpawnProcess(const std::string& path, const std::vector<std::string>& args, const SpawnOptions& how,
                   std::string& error);

// The exit status of a raw wait status: the exit code, or 128 + the signal that ended it (1 for
// anything else); signal is that signal, 0 when it exited.
int StatusOfWait(int raw, int* signal = nullptr);
// Waits for the process, again after an interruption; false when waitpid failed.
bool WaitRaw(pid_t pid, int& raw);
// Waits for the process; its exit status as StatusOfWait gives it, 1 when waitpid failed.
int WaitProcess(pid_t pid);

struct LaunchResult {
  bool started = false;  // false: the program could not be started (error says why)
  int status = 0;        // its exit status, or 128 + the signal that ended it
  int signal = 0;        // the signal that ended it, 0 when it exited
  bool killedForSecond = false;  // a second SIGINT or SIGTERM killed it (killOnSecondStop)
  // The first SIGINT, SIGTERM or SIGHUP sent to this process while the call ran (passed on to the
  // program while it ran, else taken by no one), 0 when none came.
  int stopSignal = 0;
  std::string error;
};

// Runs the program at path with these arguments (argv[0] is path) in the directory dir (empty:
// the current one). stdin, stdout and stderr are inherited, so the program owns the terminal while
// it runs. Meanwhile Ctrl-\ reaches only the program, and SIGINT, SIGTERM and SIGHUP sent to this
// process are passed on to it; with killOnSecondStop the second SIGINT or SIGTERM kills it instead
// (the first asked it to end, and it did not).
LaunchResult RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& dir,
                        bool killOnSecondStop = false);

// The terminal's state around a program that owns it: the mode of stdin and, when stdout is a
// terminal, a screen of its own. Leave() puts the mode back, shows the cursor, resets the colours
// and returns to the screen the user had, so that whatever the program left (a crash included)
// does not stay behind.
class TerminalGuard {
 public:
  TerminalGuard();
  ~TerminalGuard();
  void Leave();

 private:
  bool savedMode_ = false, ownScreen_ = false;
  unsigned char mode_[128];  // a struct termios, kept opaque here
};
