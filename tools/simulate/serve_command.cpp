/*
 * Replaces the running process with the web front end found in simulate's own directory, handing
 * on the arguments; it returns a status only when that program is absent or cannot be started.
 */
#include "serve_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "command_line.h"
#include "work_dir.h"

int ServeCommand(const std::vector<std::string>& args, const char* argv0) {
  const std::string dir = OwnDirectory(argv0);
  const std::string program = JoinPath(dir.empty() ? "." : dir, kServeProgram);
  if (::access(program.c_str(), X_OK) != 0)
    return Fail(std::string("simulate serve needs the program ") + kServeProgram + " beside simulate (" + program +
                "), which is built only where cpp-httplib is found: install it with "
                "`apt-get install libcpp-httplib-dev` (and libjs-chart.js for the charts), then build again");
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  // These pointers lead into the strings of words, so words must not change before execv reads
  // them.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  return Fail("cannot start " + program + ": " + std::strerror(errno));
}
