// Starting a program without a shell: fork and exec, the terminal passed through, its status.
#pragma once
#include <string>
#include <vector>

struct LaunchResult {
  bool started = false;  // false: the program could not be started (error says why)
  int status = 0;        // its exit status, or 128 + the signal that ended it
  int signal = 0;        // the signal that ended it, 0 when it exited
  std::string error;
};

// Runs the program at path with these arguments (argv[0] is path) in the directory dir (empty:
// the current one). stdin, stdout and stderr are inherited, so the program owns the terminal while
// it runs. Meanwhile Ctrl-C and Ctrl-\ reach only the program, and a termination or hang-up
// signal sent to this process is passed on to it.
LaunchResult RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& dir);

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
