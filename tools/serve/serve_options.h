// The command line of simulate serve (the program simulate-serve): where it listens, where the
// runs' reports go, how many runs and cores it gives them, and where its page and examples are.
#pragma once
#include <string>
#include <vector>

struct ServeOptions {
  std::string host = "127.0.0.1";  // --host: loopback unless another address is named
  int port = 8642;                 // --port; 0 takes a free port (the address printed says which)
  std::string reportsDir = "reports";
  int jobs = 0;      // --jobs: the most shards one run may use (0: every core)
  int runs = 2;      // --runs: runs at once; the rest wait in a queue
  std::string webDir, examplesDir, binDir;  // empty: found beside the program
};

// Parses the arguments after the program's name. Returns -1 when the server should start;
// otherwise the status to exit with at once (0 after --help or --version, 2 after a bad command
// line, which has been reported on stderr).
int ParseServeOptions(const std::vector<std::string>& args, ServeOptions& opt);

// Whether host names a loopback address (127.0.0.0/8, ::1, localhost).
bool IsLoopbackHost(const std::string& host);
