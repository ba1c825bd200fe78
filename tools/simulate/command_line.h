// What every command of simulate shares: the exit statuses, the parsing of a command line with
// CLI11 (--help, --version, an unknown option said as such), the report of a failure, and the
// subcommands.
//
// A subcommand is the first argument of simulate (simulate merge ..., simulate summary ...). Each
// lives in its own file, NAME_command.cpp, with one function that parses the rest of the
// arguments (usually with ParseCommandLine) and calls its steps in order; the table of them all is
// kSubcommands in simulate.cpp.
#pragma once
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

// Exit statuses of simulate and of every subcommand.
namespace exit_status {
constexpr int kReport = 0;          // a report was written (or a command did what it was asked)
constexpr int kBadInput = 1;        // bad input or an I/O error
constexpr int kBadCommandLine = 2;  // a bad command line
constexpr int kPostponed = 3;       // the simulation was postponed
constexpr int kAbandoned = 4;       // ended by the user without a report
constexpr int kEndedEarly = 5;      // ended early by the user or a signal, with a report of what was played
}  // namespace exit_status

// The lines on exit statuses that every --help ends with.
const char* ExitStatusHelp();

// Parses args (the words after the command's name) with app, which must have been made with
// MakeCommandApp. Returns -1 when the command should go on; otherwise the status to exit with at
// once: 0 after --help or --version was printed, 2 after a bad command line was reported on
// stderr as "COMMAND: what is wrong" with the usage. Messages of CLI11 that name an option
// without a value are worded as "--name needs a value", a single-value option given again as
// "--name given twice".
int ParseCommandLine(CLI::App& app, const std::vector<std::string>& args);

// An app with the shared conventions: -h/--help, --version printing "COMMAND VERSION", options
// after positionals allowed, help in the order usage ("Usage: simulate merge [options] FILE...",
// one or more lines), description, options, footer. command is "simulate" or "simulate merge".
void SetUpCommandApp(CLI::App& app, const std::string& command, const std::string& usage);

// The app's help text, ending in a newline.
std::string HelpOf(const CLI::App& app);

// Reports a bad command line found after parsing (a check of values) and returns 2.
int BadCommandLine(const std::string& command, const std::string& message);

// Reports a bad input or an I/O error on stderr as "simulate: message" and returns 1.
int Fail(const std::string& message);

struct Subcommand {
  std::string name;
  std::string summary;  // one line for simulate --help
  int (*run)(const std::vector<std::string>& args, const char* argv0);
};

// Every subcommand, in name order (the table is in simulate.cpp).
const std::vector<Subcommand>& Subcommands();
