// Step 2 of a run: the fresh working directory with everything the engine reads.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ini_variables.h"
#include "run_inputs_file.h"
#include "run_steps.h"

namespace fs = std::filesystem;

namespace {

// The engine's extensions for this run: distinct exit statuses always, what the settings or the
// postponed simulation need (a blackjack payoff the record cannot hold), and a resume the user
// accepts without the postponed file's digest (--unverified; never kept for a later resume).
std::string ExtensionsText(const Options& opt, const RunPlan& plan) {
  std::string text = "# Written by simulate for one run of the engine.\nexitStatuses = 1\n";
  for (const std::string& line : plan.keptExtensions) text += line + "\n";
  if (opt.resume && opt.unverified) text += "unverified = 1\n";
  text += "reportNameFile = " + JoinPath(plan.workDir, kReportNameName) + "\n";
  text += "progressFile = " + JoinPath(plan.workDir, kProgressName) + "\n";
  text += "postponeRequest = " + JoinPath(plan.workDir, kPostponeRequestName) + "\n";
  return text;
}

// A new simulation's inputs, the record's size checked, then the extensions (after mksettings,
// which leaves its own extensions file for a payoff beside the record).
std::string FillWorkDir(const Options& opt, const RunPlan& plan) {
  const std::string staged = StageEngineInputs(opt, plan.settings, plan.variables, plan.mksettings, plan.workDir);
  if (!staged.empty()) return staged;
  const long long size = SizeOfFile(JoinPath(plan.workDir, kSettingsName));
  if (size != static_cast<long long>(kSettingsRecordSize))
    return "mksettings made a settings record of " + std::to_string(size) + " bytes instead of " +
           std::to_string(kSettingsRecordSize);
  std::string error;
  if (!WriteWholeFile(JoinPath(plan.workDir, kExtensionsName), ExtensionsText(opt, plan), error)) return error;
  return "";
}

// The run's inputs and the results twins, through the engine's extensions: for a new simulation
// from the settings as read, for a resumed one the inputs kept beside the postponed file, if any
// (read and checked with the other inputs).
std::string AddRunInputs(const Options& opt, RunPlan& plan) {
  std::string problem;
  if (opt.resume) {
    // Without kept inputs the twins are still written, with null inputs.
    if (plan.runInputs.empty()) return AddResultsExtensions(plan.workDir, "", problem) ? "" : problem;
    return WriteRunInputs(plan.workDir, plan.runInputs, problem) ? "" : problem;
  }
  plan.runInputs = RunInputsOfSettings(opt, plan.settings, plan.variables, plan.build, problem);
  if (plan.runInputs.empty()) return problem;
  return WriteRunInputs(plan.workDir, plan.runInputs, problem) ? "" : problem;
}

}  // namespace

std::string StageEngineInputs(const Options& opt, const SettingsInput& settings,
                              const std::vector<IniVariable>& variables, const std::string& mksettings,
                              const std::string& dir) {
  std::string error;
  if (!CopyFileTo(opt.tablesFile, JoinPath(dir, kTablesName), error)) return error;
  if (!CopyFileTo(opt.countsFile, JoinPath(dir, kCountsName), error)) return error;
  if (!WriteWholeFile(JoinPath(dir, kIniName), IniFileText(kTablesName, variables), error)) return error;
  // The settings text as changed by the command line goes to mksettings from a file of dir.
  // mksettings runs in dir and writes the record (and any extensions file) there under their own
  // names, so that its notes name no temporary path; the text is named by its absolute path, which
  // mksettings never takes for an option or standard input.
  std::string text = opt.settingsText;
  std::string changed;
  if (settings.changed) {
    changed = JoinPath(dir, "settings.txt");
    if (!WriteWholeFile(changed, settings.text, error)) return error;
    text = changed;
  }
  const std::string name = fs::absolute(text).string();
  std::fflush(stdout);
  const LaunchResult made = RunProgram(mksettings, {name, kSettingsName}, dir);
  if (!changed.empty()) fs::remove(changed);
  if (!made.started) return "cannot start " + mksettings + ": " + made.error;
  // A stop that came while mksettings ran, or in the instants before its start and after its end,
  // ends simulate as a stop ends it in the steps before and after this one, where nothing takes it:
  // nothing has been played. Taken by no one, it was lost, and the run played on to its end.
  if (made.stopSignal != 0) {
    std::signal(made.stopSignal, SIG_DFL);
    std::raise(made.stopSignal);
  }
  // A signal that ended mksettings otherwise: it was not a refusal of the text.
  if (made.signal != 0)
    return mksettings + " was ended by signal " + std::to_string(made.signal) + " (" + strsignal(made.signal) +
           ") while it converted the settings text " + settings.source;
  if (made.status != 0) return "the settings text " + settings.source + " was refused (see above)";
  return "";
}

std::string StageWorkDir(const Options& opt, RunPlan& plan) {
  std::string problem;
  if (!MakeWorkDir(plan.workDir, problem)) return problem;
  if (opt.resume) {
    if (!WriteWholeFile(JoinPath(plan.workDir, kExtensionsName), ExtensionsText(opt, plan), problem)) {
      RemoveWorkDir(plan.workDir);
      return problem;
    }
  } else if (!(problem = FillWorkDir(opt, plan)).empty()) {
    RemoveWorkDir(plan.workDir);
    return problem + "; the engine was not started";
  }
  if (!(problem = AddRunInputs(opt, plan)).empty()) {
    RemoveWorkDir(plan.workDir);
    return problem + "; the engine was not started";
  }
  return "";
}
