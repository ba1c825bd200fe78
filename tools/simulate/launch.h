// Starting a program without a shell: fork and exec, the terminal passed through, its status.
#pragma once
#include <string>
#include <vector>

struct LaunchResult {
  bool started = false;  // false: the program could not be started (error says why)
  int status = 0;        // its exit status, or 128 + the signal that ended it
  std::string error;
};

// Runs the program at path with these arguments (argv[0] is path) in the directory dir (empty:
// the current one). stdin, stdout and stderr are inherited, so the program owns the terminal while
// it runs. Meanwhile Ctrl-C and Ctrl-\ reach only the program, and a termination or hang-up
// signal sent to this process is passed on to it.
LaunchResult RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& dir);
