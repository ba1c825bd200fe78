/*
 * Merges shard state files into one report by running the engine program named in the first
 * state's header. MergeCommand parses the command line, finds that engine, prepares the report
 * directory and a work directory, and leaves the merge itself to MergeStates. MergeStates starts
 * the engine, waits for it, and learns the report's path from a small file that the engine writes
 * beside the log. The same function takes its paths and figures as arguments, so it depends on no
 * state kept between calls.
 */
#include "merge_command.h"


#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "command_line.h"
#include "core/extensions.h"
#include "launch.h"
#include "progress_file.h"
#include "shard/state_file.h"
#include "twins.h"
#include "work_dir.h"

namespace fs = std::filesystem;

// Reads only the first 20 bytes: 8 of magic, 4 that are skipped here, then 8 holding the program
// name. A file shorter than that fails the read and is reported as no state file.
std::string ProgramOfState(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  char header[20];
  if (!in) {
    error = path + ": cannot be read";
    return "";
  }
  if (!in.read(header, sizeof header) || std::memcmp(header, kStateMagic, 8) != 0) {
    error = path + ": not a shard state file";
    return "";
  }
  std::string program(header + 12, 8);
  // The name is padded with NULs: "simcov" is followed by two, which are cut off here. A name
  // filling all 8 bytes has no NUL, and find's npos then keeps the whole text.
  program = program.substr(0, program.find('\0'));
  // The name becomes a file name in the engine directory and is then executed, so nothing but
  // these four exact spellings may pass.
  if (program != "simcov" && program != "simcovr" && program != "simstd" && program != "simstdr") {
    error = path + ": names no engine program it was written by";
    return "";
  }
  return program;
}

bool StatesAskForTwins(const std::string& path) {
  ShardState state;
  // A state that cannot be read counts as not asking for twins; the merge itself still goes ahead
  // and the engine judges the file.
  if (!ReadStateFile(path, state).empty()) return false;
  for (const ExtensionEntry& e : state.extensions)
    if (e.name == "resultsTwins" && e.value == "1") return true;
  return false;
}

int MergeStates(const std::string& engine, const std::string& reportsArg, const std::string& reportsAbs,
                const std::vector<std::string>& states, const std::string& logPath, const FigureOptions& figures,
                bool twinsAsked) {
  // The engine names the report it took there, so that a merge beside other runs in the same
  // report directory announces only its own.
  const std::string nameFile = (fs::path(logPath).parent_path() / "merge-report-name").string();
  std::error_code ec;
  // A name left by an earlier merge with the same log directory would otherwise be taken for the
  // report of this one.
  fs::remove(nameFile, ec);
  std::vector<std::string> args = {"--merge", "--report-name-file", nameFile, reportsAbs};
  std::string error;
  // Many states go to the engine as a list beside the log: their paths would pass what a command
  // line holds.
  if (states.size() > 1000) {
    std::string list;
    for (const std::string& state : states) list += state + "\n";
    // The stream is a temporary, closed at the end of this statement, so the list is flushed
    // before the engine opens it. With 1001 states the engine gets 5 arguments; with 1000 it gets
    // 1004.
    std::ofstream(logPath + ".states", std::ios::binary) << list;
    args.push_back("@" + logPath + ".states");
  } else {
    args.insert(args.end(), states.begin(), states.end());
  }
  std::fflush(stdout);
  SpawnOptions how;
  how.nullInput = true;
  how.logPath = logPath;
  // Stdout goes to the log, but the engine's error messages still reach the user directly.
  how.keepStderr = true;
  how.ownGroup = true;
  const pid_t pid = SpawnProcess(engine, args, how, error);
  if (pid < 0) {
    std::fprintf(stderr, "simulate: cannot start %s: %s\n", engine.c_str(), error.c_str());
    NoteRunMessage("cannot start " + engine + ": " + error);
    return 1;
  }
  int status = WaitProcess(pid);
  bool named = false;
  std::string report = ReadWholeFile(nameFile, named);
  while (!report.empty() && (report.back() == '\n' || report.back() == '\r')) report.pop_back();
  fs::remove(nameFile, ec);
  bool twinsKept = true;
  if (status == 0 && named && fs::exists(report, ec)) {
    // The engine works with the absolute directory, while the user sees the spelling they typed:
    // /home/u/out/A.TXT is shown as out/A.TXT when --reports was out.
    const std::string shown = (fs::path(reportsArg) / fs::path(report).filename()).string();
    NoteRunReport(report);
    std::printf("simulate: report written to %s\n", shown.c_str());
    if (twinsAsked && !PrintPerformanceOfReport(report, shown, figures)) twinsKept = false;
  }
  if (status != 0) {
    std::fprintf(stderr, "simulate: the merge ended with status %d\n", status);
    NoteRunMessage("the merge ended with status " + std::to_string(status) + " (see " + logPath + ")");
  } else if (!twinsKept) {
    // Missing twins turn only a successful merge into a failure; an engine's own failing status is
    // returned unchanged.
    status = 1;
  }
  return status;
}

namespace {

struct MergeOptions {
  std::string reports = "reports", bin;
  std::vector<std::string> states;
};

// Parses the command line; -1 to go on, otherwise the status to exit with.
int ParseMergeOptions(const std::vector<std::string>& args, MergeOptions& o) {
  CLI::App app;
  SetUpCommandApp(app, "simulate merge", "Usage: simulate merge [--reports DIR] [--bin DIR] STATE...");
  app.description("Merges the state files of all K shards of one run into one report, through the engine that wrote them.");
  app.footer(ExitStatusHelp());
  app.add_option("states", o.states)->expected(1, 1 << 20)->required()->group("");
  app.add_option("--reports", o.reports, "the directory for the report (default ./reports); created when missing")
      ->type_name("DIR");
  app.add_option("--bin", o.bin, "the directory of the engine programs (default: the directory of simulate itself)")
      ->type_name("DIR");
  const int parsed = ParseCommandLine(app, args);
  if (parsed >= 0) return parsed;
  // The default is not empty, so an empty text here can only have come from the command line.
  if (o.reports.empty()) return BadCommandLine("simulate merge", "--reports needs a value");
  return -1;
}

int FailMerge(const std::string& message) {
  std::fprintf(stderr, "simulate merge: %s\n", message.c_str());
  return exit_status::kBadInput;
}

// The engine that wrote the first state, or an empty text with the problem.
std::string EngineOfStates(const MergeOptions& o, const char* argv0, std::string& problem) {
  // The option requires at least one state, so front() exists. Only this first state chooses the
  // engine.
  const std::string program = ProgramOfState(o.states.front(), problem);
  if (program.empty()) {
    problem += "; nothing was written";
    return "";
  }
  const std::string binDir = o.bin.empty() ? OwnDirectory(argv0) : o.bin;
  const std::string engine = (fs::path(binDir) / program).string();
  problem = CheckProgram(engine);
  return problem.empty() ? engine : "";
}

}  // namespace

int MergeCommand(const std::vector<std::string>& args, const char* argv0) {
  MergeOptions o;
  if (const int status = ParseMergeOptions(args, o); status >= 0) return status;
  std::string problem;
  const std::string engine = EngineOfStates(o, argv0, problem);
  if (engine.empty()) return FailMerge(problem);
  // A report directory made here goes again when the merge is refused: nothing is left behind.
  std::error_code ec;
  // Must be asked before PrepareDirectory, which creates the directory when it is missing.
  const bool reportsExisted = fs::exists(o.reports, ec);
  std::string reportsAbs;
  if (!PrepareDirectory(o.reports, "report directory", reportsAbs, problem)) return FailMerge(problem);
  std::string work;
  if (!MakeWorkDir(work, problem)) {
    if (!reportsExisted) fs::remove(reportsAbs, ec);
    return FailMerge(problem);
  }
  const int status = MergeStates(engine, o.reports, reportsAbs, o.states, work + "/merge.log", FigureOptions{},
                                 StatesAskForTwins(o.states.front()));
  fs::remove_all(work, ec);
  if (status != 0 && !reportsExisted) fs::remove(reportsAbs, ec);  // only when still empty
  return status;
}
