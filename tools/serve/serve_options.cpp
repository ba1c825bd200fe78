/*
 * Binds each option to a field of ServeOptions, so a field whose option is not given keeps the
 * default set in the struct, and tells loopback hosts from others.
 */
#include "serve_options.h"

#include <CLI/CLI.hpp>

#include "simulate/command_line.h"

int ParseServeOptions(const std::vector<std::string>& args, ServeOptions& opt) {
  CLI::App app;
  SetUpCommandApp(app, "simulate serve", "Usage: simulate serve [--port P] [--host H] [--reports DIR] [--jobs N] [--runs N]");
  app.description(
      "Serves a local web page, and the JSON API it uses (docs/api.md), to set up, run, watch and compare "
      "simulations. Runs are simulate's own runs, their reports kept in the reports directory.");
  app.add_option("--port", opt.port, "the TCP port (default 8642; 0: a free one)")->check(CLI::Range(0, 65535));
  app.add_option("--host", opt.host,
                 "the address to listen on (default 127.0.0.1); any other than loopback lets other machines in");
  app.add_option("--reports", opt.reportsDir, "where the runs' reports go, and the runs listed come from (default ./reports)");
  // Here 0 is a valid value and only negative ones are refused, whereas --runs below must be at
  // least 1.
  app.add_option("--jobs", opt.jobs, "the most shards one run may use (default 0: every core)")->check(CLI::NonNegativeNumber);
  app.add_option("--runs", opt.runs, "the runs played at once; the others wait (default 2)")->check(CLI::Range(1, 64));
  app.add_option("--web", opt.webDir, "the page's files (default: installed beside the programs)");
  app.add_option("--examples", opt.examplesDir, "the bundled examples (default: installed beside the programs)");
  app.add_option("--bin", opt.binDir, "where simulate and the engines are (default: this program's directory)");
  app.footer(ExitStatusHelp());
  // The fields are written during this call; until then the options merely refer to opt.
  return ParseCommandLine(app, args);
}

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}
