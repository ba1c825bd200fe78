/*
 * Prints a run's figures again from its JSON twin, repeats a run from it, and carries a run's
 * inputs to the place where the twin is written. The preparing functions fill the shared text
 * runInputs, from the settings read, from the settings record made or from a postponed run's kept
 * file, and write it into the engine's directory. KeepInputsBesidePostponed later saves that same
 * text, so it has to follow a preparation in the same process. Most functions return an empty text
 * for success and a message otherwise.
 */
#include "results_commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/settings_record.h"
#include "command_line.h"
#include "launch.h"
#include "platform/files.h"
#include "common/settings_text.h"
#include "results/results_twin.h"
#include "results/twin_figures.h"
#include "run_inputs_file.h"
#include "settings_input.h"
#include "work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The inputs of the run in progress, kept for a postponement.
std::string runInputs;

// Returns the exit status 1, so that a command can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "simulate: %s\n", message.c_str());
  return 1;
}


// The file name goes out through the reference as soon as the arguments are parsed, so that
// ReadingTwin can name the file when a figure in it has the wrong type.
int Summary(const std::vector<std::string>& args, std::string& file) {
  CLI::App app;
  SetUpCommandApp(app, "simulate summary", "Usage: simulate summary FILE.json [options]");
  app.description("Prints the PERFORMANCE block and the optimal bets of a run again from its JSON twin, for "
                  "another unit, bank, spread or risk, without running it again.");
  app.footer(ExitStatusHelp());
  app.add_option("file", file, "the run's NAME.nnn.json")->required()->group("");
  FigureTexts texts;
  texts.Add(app);
  // A negative status means that the command goes on; any other ends it with that status.
  if (const int status = ParseCommandLine(app, args); status >= 0) return status;
  FigureOptions figures;
  std::string problem;
  // The figure options are turned into values before the twin is read, so a wrong unit or bank is
  // reported first.
  if (!texts.Take(figures, problem)) return Fail(problem);
  Json twin;
  if (!LoadTwin(file, twin, problem)) return Fail(problem);
  // Both parts are worked out anew from the twin with the decisions given, and nothing is written
  // back to the file.
  std::fputs(PerformanceText(PerformanceOfTwin(twin, figures.decisions), OptimalBetsOfTwin(twin, figures.decisions))
                 .c_str(),
             stdout);
  return 0;
}

// A settings text from the fields by name.
std::string SettingsTextOf(const Json& settings) {
  std::string text;
  for (const auto& [name, value] : settings.items())
    text += name + " = " + (value.is_string() ? value.get<std::string>() : value.dump()) + "\n";
  return text;
}

bool WholeNumber(const std::string& text, bool allowSign) {
  // The limit of 11 leaves room for ten digits and a sign. An empty text is not a number here;
  // callers test for an option not given beforehand.
  if (text.empty() || text.size() > 11) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(allowSign && i == 0 && text[i] == '-')) return false;
  // A lone minus passes the loop above and is refused here.
  return text != "-";
}

// The text of key in j, or an empty text when there is none.
std::string Text(const Json& j, const char* key) {
  const Json& v = Member(j, key);
  // A value of another type counts as no text, so the caller gets an empty text instead of an
  // exception.
  return v.is_string() ? v.get<std::string>() : "";
}

// What is wrong with the run inputs of a twin for a rerun, or an empty text.
std::string CheckRunInputs(const Json& inputs) {
  // The tests build on one another: the keys and types made sure of here are used without further
  // tests below and in Rerun.
  if (!inputs.is_object() || !inputs.contains("settings") || !inputs.contains("tables") ||
      !inputs["tables"].is_object() || !inputs["tables"].contains("text"))
    return "holds no run inputs (only runs started by simulate have them)";
  const Json& tables = inputs["tables"];
  if (!inputs["settings"].is_object() || !tables["text"].is_string() || !Member(tables, "sha256").is_string() ||
      !(Member(tables, "name").is_string() || Member(tables, "name").is_null()))
    return "has damaged run inputs (the settings or the playing tables)";
  for (const char* key : {"settingsText", "countingSystem", "build"})
    if (!(Member(inputs, key).is_string() || Member(inputs, key).is_null()))
      return std::string("has damaged run inputs (\"") + key + "\")";
  // Null stands for a run without variables. Others must be true or false, since Rerun reads each
  // value as a boolean.
  const Json& variables = Member(inputs, "iniVariables");
  if (!(variables.is_object() || variables.is_null())) return "has damaged run inputs (\"iniVariables\")";
  for (const auto& [name, value] : variables.items())
    if (!value.is_boolean()) return "has damaged run inputs (the ini variable " + name + ")";
  return "";
}

// Goes from the cheap tests to the costly ones: options, twin, inputs, checksum, then the working
// directory and the child process. From the moment the directory exists, each way out removes it.
int Rerun(const std::vector<std::string>& args, const char* argv0, std::string& file) {
  CLI::App app;
  SetUpCommandApp(app, "simulate rerun", "Usage: simulate rerun FILE.json [--shoes N] [--seed S] [options]");
  app.description("Runs a simulation again from the inputs held in its JSON twin; with the same seed it gives "
                  "the same report apart from the times.");
  app.footer(ExitStatusHelp());
  std::string shoes, seed, reports = "reports", binDir;
  app.add_option("file", file, "the run's NAME.nnn.json")->required()->group("");
  app.add_option("--shoes", shoes, "play N shoes (maxShoes) instead of the run's number");
  app.add_option("--seed", seed, "another random seed");
  app.add_option("--reports", reports, "the directory for the report (default ./reports)");
  app.add_option("--bin", binDir, "the directory of the engine programs (default simulate's own)");
  FigureTexts texts;
  texts.Add(app);
  if (const int status = ParseCommandLine(app, args); status >= 0) return status;
  FigureOptions figures;
  std::string problem;
  // The values taken are not used here. The call refuses wrong figure options before a run is
  // started, and the texts themselves are passed on below.
  if (!texts.Take(figures, problem)) return Fail(problem);
  if (!shoes.empty() && (!WholeNumber(shoes, false) || shoes == "0"))
    return Fail("--shoes " + shoes + ": expected a whole number of shoes above 0");
  if (!seed.empty() && !WholeNumber(seed, true)) return Fail("--seed " + seed + ": expected a whole number");
  Json twin;
  if (!LoadTwin(file, twin, problem)) return Fail(problem);
  const Json& inputs = twin["inputs"];
  if (const std::string wrong = CheckRunInputs(inputs); !wrong.empty()) return Fail(file + " " + wrong);
  const std::string tablesText = Text(inputs["tables"], "text");
  // The text is hashed again and compared with the stored sum, so tables that were edited or cut
  // short in the twin are not played.
  if (Sha256Hex(tablesText) != Text(inputs["tables"], "sha256"))
    return Fail(file + ": the playing tables' text does not match its SHA-256");
  std::string work;
  if (!MakeWorkDir(work, problem)) return Fail(problem);
  const std::string settingsPath = work + "/rerun.settings";
  // Directories in the stored name are dropped, so the file lands in the working directory:
  // tables/GAME.TBL becomes GAME.TBL.
  std::string tablesName = fs::path(Text(inputs["tables"], "name")).filename().string();
  // Replaces names that are empty, that mean a directory (. and ..), or that begin like an option.
  if (tablesName.empty() || tablesName[0] == '.' || tablesName[0] == '-') tablesName = "TABLES.TBL";
  const std::string tablesPath = work + "/" + tablesName;
  const std::string countsPath = work + "/COUNTS.DAT";
  // Without a counting system the counts file is still written, but empty, so that the three file
  // arguments keep their places.
  const std::string countsLine = Text(inputs, "countingSystem");
  // The original settings text wins over the fields, as it holds the settings just as they were
  // read.
  const std::string settingsText =
      Member(inputs, "settingsText").is_string() ? Text(inputs, "settingsText") : SettingsTextOf(inputs["settings"]);
  // The writes are joined so that the first failure skips the rest and its problem is the one
  // reported.
  if (!WriteWholeFile(settingsPath, settingsText, problem) ||
      !WriteWholeFile(tablesPath, tablesText, problem) ||
      !WriteWholeFile(countsPath, countsLine.empty() ? "" : countsLine + "\r\n", problem)) {
    RemoveWorkDir(work);
    return Fail(problem);
  }
  std::vector<std::string> simulateArgs = {"--reports", reports};
  // The build recorded with the inputs comes first; a twin that has none there gives its program
  // entry instead.
  const std::string build = Member(inputs, "build").is_string() ? Text(inputs, "build") : Text(twin, "program");
  simulateArgs.insert(simulateArgs.end(), {"--build", build});
  if (!binDir.empty()) simulateArgs.insert(simulateArgs.end(), {"--bin", binDir});
  if (!shoes.empty()) simulateArgs.insert(simulateArgs.end(), {"--shoes", shoes});
  if (!seed.empty()) simulateArgs.insert(simulateArgs.end(), {"--seed", seed});
  // A variable stored as true under the name X becomes the single argument --set=X=TRUE.
  for (const auto& [name, value] : Member(inputs, "iniVariables").items())
    simulateArgs.push_back("--set=" + name + "=" + (value.get<bool>() ? "TRUE" : "FALSE"));
  for (const std::string& a : texts.Arguments()) simulateArgs.push_back(a);
  // After the two dashes come the files in fixed order: settings, tables, counts.
  simulateArgs.insert(simulateArgs.end(), {"--", settingsPath, tablesPath, countsPath});
  const std::string self = (fs::path(OwnDirectory(argv0)) / "simulate").string();
  // Empties this process's buffer first, so that its text does not appear after the child's.
  std::fflush(stdout);
  const LaunchResult run = RunProgram(self, simulateArgs, "");
  // The child has finished or failed to start, and the files are of no further use in either case.
  RemoveWorkDir(work);
  if (!run.started) return Fail("cannot start " + self + ": " + run.error);
  return run.status;
}

// A subcommand reading a twin; a twin whose figures are not of the types they were written with
// is refused with its name.
template <typename Command>
int ReadingTwin(Command command) {
  // Declared outside the try block so that the name is still at hand in the handler. It is empty
  // if the exception comes before the arguments are parsed.
  std::string file;
  try {
    return command(file);
  } catch (const nlohmann::json::exception& e) {
    return Fail(file + " is damaged: " + e.what());
  }
}

// The program path is not needed here; the parameter stands unnamed to keep the signature shared
// with RerunCommand.
int SummaryCommand(const std::vector<std::string>& args, const char*) {
  return ReadingTwin([&](std::string& file) { return Summary(args, file); });
}

int RerunCommand(const std::vector<std::string>& args, const char* argv0) {
  return ReadingTwin([&](std::string& file) { return Rerun(args, argv0, file); });
}

// A namespace-level object: its construction at program start hands over the name, the help text
// and the function, so no call to SummaryCommand is needed in this code.
const SubcommandRegistration summaryCommand("summary",
                                            "prints the PERFORMANCE block and optimal bets of a run's JSON twin "
                                            "again, for another unit, bank, spread or risk",
                                            SummaryCommand);
const SubcommandRegistration rerunCommand("rerun", "runs a simulation again from the inputs in its JSON twin",
                                          RerunCommand);

}  // namespace

// On false, problem holds a message that already names the path, and twin may hold a discarded or
// unchecked value that must not be used.
bool LoadTwin(const std::string& path, Json& twin, std::string& problem) {
  bool ok = true;
  const std::string text = ReadWholeFile(path, ok);
  if (!ok) {
    problem = "cannot read " + path;
    return false;
  }
  // Parsing without exceptions gives a discarded value for bad JSON, which is turned into a plain
  // message below.
  twin = Json::parse(text, nullptr, false);
  if (twin.is_discarded()) {
    problem = path + " is not JSON";
    return false;
  }
  // Valid JSON is not enough: CheckTwin's objection, if it has one, is passed on behind the path.
  const std::string wrong = CheckTwin(twin);
  if (!wrong.empty()) {
    problem = path + ": " + wrong;
    return false;
  }
  return true;
}

// Fills runInputs for a run whose settings were read as text, and returns what went wrong or an
// empty text. An empty runInputs is the sign of failure.
std::string InputsOfSettings(const Options& opt, const SettingsInput& settings, const std::vector<IniVariable>& variables,
                             const std::string& build) {
  // The settings as read, by name, with a payoff the record cannot hold.
  std::string dump = DumpSettingsRecord(settings.record);
  // Appended as one more NAME = VALUE line, so that this payoff is not lost from the fields by
  // name.
  if (!settings.extras.blackjackPays.empty()) dump += "blackjackPays = " + settings.extras.blackjackPays + "\n";
  std::string problem;
  runInputs = RunInputsText(dump, settings.text, variables, opt.tablesFile, opt.countsFile, build, problem);
  return runInputs.empty() ? problem : "";
}

std::string BuildNewRunInputs(const Options& opt, const std::string& recordDir, const std::vector<IniVariable>& variables,
                              const std::string& build) {
  // The settings by name as mksettings --dump writes them, from the record made for the engine.
  const auto bytes = ReadFileBytes(recordDir + "/Settings.$$$");
  // The size is tested before the bytes are taken as a record, since a short or long file would
  // give meaningless fields.
  if (!bytes || bytes->size() != kSettingsRecordSize) return "cannot read back the settings record made";
  const std::string settings = DumpSettingsRecord(SettingsRecordFromBytes(*bytes));
  std::string problem;
  // There is no settings text in this case, so the second argument is empty and the fields by name
  // carry the settings alone.
  runInputs = RunInputsText(settings, "", variables, opt.tablesFile, opt.countsFile, build, problem);
  return runInputs.empty() ? problem : "";
}

bool IsResultsTwinFile(const std::string& name) {
  auto ends = [&name](const std::string& tail) {
    // The name must be longer than the ending, so a file called just .json does not count. Case
    // matters as well: RUN.001.json matches and RUN.001.JSON does not.
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends(".json") || ends(".counts.csv") || ends(".html") || ends(".svg") || ends(".png");
}

// Called once the report is written. False means that one of its twins is missing or the JSON one
// is unreadable; for the CSV twin it is enough that the file exists.
bool PrintPerformanceOfReport(const std::string& reportPath, const std::string& reportShown,
                              const FigureOptions& figures) {
  bool ok = true;
  const std::string text = ReadWholeFile(JsonTwinPath(reportPath), ok);
  // If the file could not be read, a null value stands in and the text is not parsed.
  const Json twin = ok ? Json::parse(text, nullptr, false) : Json();
  std::error_code ec;
  if (!ok || twin.is_discarded() || !twin.is_object() || !fs::is_regular_file(CsvTwinPath(reportPath), ec)) {
    std::fprintf(stderr, "simulate: the report %s was written, but its results twins %s and %s could not both be "
                 "written\n", reportShown.c_str(), JsonTwinPath(reportShown).c_str(), CsvTwinPath(reportShown).c_str());
    return false;
  }
  // A run without rounds has no figures, and the block says so.
  const bool figuresThere = CheckTwin(twin).empty();
  std::fputs(PerformanceText(figuresThere ? PerformanceOfTwin(twin, figures.decisions) : Json(),
                             figuresThere ? OptimalBetsOfTwin(twin, figures.decisions) : Json())
                 .c_str(),
             stdout);
  return true;
}

// Has three sources: a resumed run takes the inputs kept when it was postponed, a run with
// settings read takes those, and any other takes the settings record, which must already be in
// workDir.
std::string PrepareRunInputs(const Options& opt, const SettingsInput* settings, const std::string& workDir,
                             const std::string& postponeDir, const std::vector<IniVariable>& variables,
                             const std::string& build) {
  std::string problem;
  if (opt.resume) {
    bool ok = true;
    runInputs = ReadWholeFile((fs::path(postponeDir) / PostponedInputsName(opt.resumeNumber)).string(), ok);
    if (!ok) {
      // Whatever was read before the failure is dropped, so that a later postponement does not
      // keep a damaged text.
      runInputs.clear();
      // Without kept inputs the twins are still written, with null inputs.
      return AddResultsExtensions(workDir, "", problem) ? "" : problem;
    }
    // The kept text is passed on unchanged, so a resumed run reports the inputs it was started
    // with.
    return WriteRunInputs(workDir, runInputs, problem) ? "" : problem;
  }
  if (settings != nullptr) {
    problem = InputsOfSettings(opt, *settings, variables, build);
    if (!problem.empty()) return problem;
  } else {
    problem = BuildNewRunInputs(opt, workDir, variables, build);
    if (!problem.empty()) return problem;
  }
  return WriteRunInputs(workDir, runInputs, problem) ? "" : problem;
}

// Makes the inputs once for the whole run and writes them into a shared directory.
// AddShardRunInputs then copies them to each shard, so this must come first.
std::string PrepareShardRunInputs(const Options& opt, const SettingsInput* settings, const std::string& inputsDir,
                                  const std::vector<IniVariable>& variables, const std::string& build) {
  std::string problem = settings != nullptr ? InputsOfSettings(opt, *settings, variables, build)
                                            : BuildNewRunInputs(opt, inputsDir, variables, build);
  if (!problem.empty()) return problem;
  // Only the file is written here; the engine settings that name it are added per shard.
  return WriteWholeFile(inputsDir + "/" + kRunInputsName, runInputs, problem) ? "" : problem;
}

std::string AddShardRunInputs(const std::string& inputsDir, const std::string& shardDir) {
  std::string problem;
  // A shard prepared where the inputs were not made (another MPI rank) asks for the twins alone;
  // the merge takes the inputs from the first shard's state.
  if (!fs::exists(inputsDir + "/" + kRunInputsName)) return AddResultsExtensions(shardDir, "", problem) ? "" : problem;
  // The copy comes first and the line naming it second, so a shard is not told of a file that
  // could not be copied.
  if (!CopyFileTo(inputsDir + "/" + kRunInputsName, shardDir + "/" + kRunInputsName, problem) ||
      !AddResultsExtensions(shardDir, std::string("runInputs = ") + kRunInputsName + "\n", problem))
    return problem;
  return "";
}

// Without inputs in memory, as after resuming a run that had none kept, no file is made. A failed
// write is only reported, since the postponed run itself does not depend on it.
void KeepInputsBesidePostponed(const std::string& postponeDir, const std::string& extension) {
  if (runInputs.empty()) return;
  std::string problem;
  if (!WriteWholeFile((fs::path(postponeDir) / PostponedInputsName(extension)).string(), runInputs, problem))
    std::fprintf(stderr, "simulate: the run's inputs could not be kept beside the postponed file: %s\n",
                 problem.c_str());
}

void DropResumedInputs(const std::string& postponeDir, const std::string& extension) {
  // The error code keeps remove from throwing, and its value is ignored: a file that is already
  // gone is no problem. The text in runInputs stays, so the run can be postponed again.
  std::error_code ec;
  fs::remove(fs::path(postponeDir) / PostponedInputsName(extension), ec);
}
