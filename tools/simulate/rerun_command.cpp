/*
 * Plays a finished run again from the inputs stored in its JSON twin. RerunCommand parses the
 * options and loads the twin; RerunTwin checks the inputs, writes them as three files into a
 * working directory and starts simulate as a child process on them. The directory must last until
 * the child has ended and is removed on the failing paths too. The child's exit status becomes the
 * command's own.
 */
#include "rerun_command.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "command_line.h"
#include "launch.h"
#include "results/twin_figures.h"
#include "run_inputs_file.h"
#include "twin_command.h"
#include "twins.h"
#include "work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// A test of the characters alone: up to 11 of them, digits with perhaps a leading minus. No number
// is formed and no range is checked.
bool WholeNumber(const std::string& text, bool allowSign) {
  if (text.empty() || text.size() > 11) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(allowSign && i == 0 && text[i] == '-')) return false;
  return text != "-";
}

// What is wrong with --shoes and --seed, or an empty text.
std::string CheckRerunOptions(const RerunOptions& o) {
  // An option not given is an empty text and passes, which leaves the run's own number or seed in
  // force.
  if (!o.shoes.empty() && (!WholeNumber(o.shoes, false) || o.shoes == "0"))
    return "--shoes " + o.shoes + ": expected a whole number of shoes above 0";
  if (!o.seed.empty() && !WholeNumber(o.seed, true)) return "--seed " + o.seed + ": expected a whole number";
  return "";
}

// What is wrong with the run inputs of a twin for a rerun, or an empty text.
std::string InputsFault(const Json& inputs) {
  // The order matters: each test makes sure of the type or key that the next one uses, as [] on a
  // constant JSON object must not be given a missing key.
  if (!inputs.is_object() || !inputs.contains("settings") || !inputs.contains("tables") ||
      !inputs["tables"].is_object() || !inputs["tables"].contains("text"))
    return "holds no run inputs (only runs started by simulate have them)";
  const Json& tables = inputs["tables"];
  if (!inputs["settings"].is_object() || !tables["text"].is_string() || !Member(tables, "sha256").is_string() ||
      !(Member(tables, "name").is_string() || Member(tables, "name").is_null()))
    return "has damaged run inputs (the settings or the playing tables)";
  // These three may be null, and the code that uses them has a fallback; any other type but a text
  // is refused.
  for (const char* key : {"settingsText", "countingSystem", "build"})
    if (!(Member(inputs, key).is_string() || Member(inputs, key).is_null()))
      return std::string("has damaged run inputs (\"") + key + "\")";
  const Json& variables = Member(inputs, "iniVariables");
  if (!(variables.is_object() || variables.is_null())) return "has damaged run inputs (\"iniVariables\")";
  // A null value has no items, so a run without ini variables passes.
  for (const auto& [name, value] : variables.items())
    if (!value.is_boolean()) return "has damaged run inputs (the ini variable " + name + ")";
  return "";
}

// The message that refuses the twin file's run inputs, or an empty text when they can run again.
std::string CheckRunInputs(const std::string& file, const Json& inputs) {
  if (const std::string wrong = InputsFault(inputs); !wrong.empty()) return file + " " + wrong;
  // Tested after the types, so both members are known to be texts. A table changed since the run
  // would give another simulation under the same name.
  if (Sha256Hex(TextOf(inputs["tables"], "text")) != TextOf(inputs["tables"], "sha256"))
    return file + ": the playing tables' text does not match its SHA-256";
  return "";
}

// A settings text from the fields by name.
std::string SettingsTextOf(const Json& settings) {
  std::string text;
  for (const auto& [name, value] : settings.items())
    text += name + " = " + (value.is_string() ? value.get<std::string>() : value.dump()) + "\n";
  return text;
}

// The three input files of the run, written into the working directory.
struct RerunFiles {
  std::string settings, tables, counts;
};

std::string WriteRunFiles(const Json& inputs, const std::string& work, RerunFiles& files) {
  files.settings = work + "/rerun.settings";
  // Only the last part of the stored name is used, so ../old/GAME.TBL is written as GAME.TBL
  // inside the working directory.
  std::string tablesName = fs::path(TextOf(inputs["tables"], "name")).filename().string();
  // A leading dot also covers the names . and .., which are directories; a name with a leading
  // dash could be taken for an option.
  if (tablesName.empty() || tablesName[0] == '.' || tablesName[0] == '-') tablesName = "TABLES.TBL";
  files.tables = work + "/" + tablesName;
  files.counts = work + "/COUNTS.DAT";
  const std::string countsLine = TextOf(inputs, "countingSystem");
  // The settings text as it was read is preferred; it is put together from the fields only when
  // the twin has none.
  const std::string settingsText =
      Member(inputs, "settingsText").is_string() ? TextOf(inputs, "settingsText") : SettingsTextOf(inputs["settings"]);
  std::string problem;
  // Stops at the first file that cannot be written and returns its problem. The caller removes the
  // directory with what is already in it.
  if (!WriteWholeFile(files.settings, settingsText, problem) ||
      !WriteWholeFile(files.tables, TextOf(inputs["tables"], "text"), problem) ||
      !WriteWholeFile(files.counts, countsLine.empty() ? "" : countsLine + "\r\n", problem))
    return problem;
  return "";
}

// simulate's arguments for the run again: the run's program and variables, the options of rerun.
std::vector<std::string> SimulateArguments(const Json& twin, const RerunOptions& o, const FigureTexts& texts,
                                           const RerunFiles& files) {
  const Json& inputs = twin["inputs"];
  std::vector<std::string> args = {"--reports", o.reports};
  // A twin without a build falls back on its program entry.
  const std::string build = Member(inputs, "build").is_string() ? TextOf(inputs, "build") : TextOf(twin, "program");
  args.insert(args.end(), {"--build", build});
  if (!o.binDir.empty()) args.insert(args.end(), {"--bin", o.binDir});
  if (!o.shoes.empty()) args.insert(args.end(), {"--shoes", o.shoes});
  if (!o.seed.empty()) args.insert(args.end(), {"--seed", o.seed});
  for (const auto& [name, value] : Member(inputs, "iniVariables").items())
    args.push_back("--set=" + name + "=" + (value.get<bool>() ? "TRUE" : "FALSE"));
  for (const std::string& s : o.settings) args.push_back("--setting=" + s);
  for (const std::string& a : texts.Arguments()) args.push_back(a);
  // The two dashes end the options, so the three paths are read as files whatever they look like.
  args.insert(args.end(), {"--", files.settings, files.tables, files.counts});
  return args;
}

}  // namespace

int RerunCommand(const std::vector<std::string>& args, const char* argv0) {
  TwinCommandLine line("simulate rerun", "Usage: simulate rerun FILE.json [--shoes N] [--seed S] [options]",
                       "Runs a simulation again from the inputs held in its JSON twin; with the same seed it gives "
                       "the same report apart from the times.");
  RerunOptions o;
  line.App().add_option("--shoes", o.shoes, "play N shoes (maxShoes) instead of the run's number");
  line.App().add_option("--seed", o.seed, "another random seed");
  line.App().add_option("--reports", o.reports, "the directory for the report (default ./reports)");
  line.App().add_option("--bin", o.binDir, "the directory of the engine programs (default simulate's own)");
  return ReadingTwin(line, [&] {
    // A status of zero or more ends the command here; a negative one means go on. The options are
    // checked before the twin is loaded, so a mistyped number is reported without reading the
    // file.
    if (const int status = line.Parse(args); status >= 0) return status;
    if (const std::string problem = CheckRerunOptions(o); !problem.empty()) return Fail(problem);
    if (const int status = line.Load(); status >= 0) return status;
    return RerunTwin(line.File(), line.Twin(), o, line.Texts(), argv0);
  });
}

int RerunTwin(const std::string& file, const Json& twin, const RerunOptions& o, const FigureTexts& texts,
              const char* argv0) {
  // The twin must be an object with an inputs key; its value may be null, which is refused with a
  // message.
  if (const std::string wrong = CheckRunInputs(file, twin["inputs"]); !wrong.empty()) return Fail(wrong);
  std::string work, problem;
  if (!MakeWorkDir(work, problem)) return Fail(problem);
  RerunFiles files;
  if (problem = WriteRunFiles(twin["inputs"], work, files); !problem.empty()) {
    RemoveWorkDir(work);
    return Fail(problem);
  }
  const std::string self = (fs::path(OwnDirectory(argv0)) / "simulate").string();
  // Text still in this process's buffer would otherwise come out after the child's output.
  std::fflush(stdout);
  const std::vector<std::string> args = SimulateArguments(twin, o, texts, files);
  LaunchResult run;
  if (o.logPath.empty()) {
    run = RunProgram(self, args, "");
  } else {
    SpawnOptions how;
    how.nullInput = true;
    how.logPath = o.logPath;
    // With a log file the process is started and waited for here, because the output goes to that
    // file; started and status are filled in to match what RunProgram returns.
    const pid_t pid = SpawnProcess(self, args, how, run.error);
    run.started = pid > 0;
    if (run.started) run.status = WaitProcess(pid);
  }
  // The child has ended by now or never started, so its input files are no longer needed. This
  // comes before the test below so that both cases clean up.
  RemoveWorkDir(work);
  if (!run.started) return Fail("cannot start " + self + ": " + run.error);
  return run.status;
}
