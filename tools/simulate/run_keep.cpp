// Step 4 of a run: the files the engine left in the working directory go to the user's
// directories, the user is told where the report and a postponed simulation are, and the engine's
// end becomes simulate's exit status.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "command_line.h"
#include "results/results_twin.h"
#include "run_inputs_file.h"
#include "run_steps.h"
#include "twins.h"

namespace fs = std::filesystem;

namespace {

// The directory options of this run, for the command that resumes it.
std::string DirectoryOptions(const Options& opt) {
  std::string text;
  if (opt.reportsDir != "reports") text += " --reports " + opt.reportsDir;
  if (!opt.postponeDir.empty()) text += " --postpone " + opt.postponeDir;
  return text;
}

bool IsPostponeFile(const std::string& name) {
  if (name.rfind("EXTEND.", 0) == 0) return true;
  const bool temporary = name.rfind("PF", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp";
  return name.rfind("POSTPONE.", 0) == 0 || name.rfind("START.", 0) == 0 || temporary;
}

// The report and its twins, and the postponed file and its marker, out of the working directory;
// false when one could not be moved.
bool MoveLeftFiles(const RunPlan& plan) {
  const std::string& work = plan.workDir;
  bool allKept = true;
  std::string rescued;
  if (fs::exists(JoinPath(work, "REPORT.TMP")) &&
      (rescued = RescueFile(work, "REPORT.TMP", plan.reportsAbs)).empty()) {
    std::fprintf(stderr, "simulate: the report REPORT.TMP could not be moved out of %s\n", work.c_str());
    allKept = false;
  }
  // The twins go beside the report under its name, which another REPORT.TMP may have changed.
  for (const std::string& twin : {JsonTwinPath("REPORT.TMP"), CsvTwinPath("REPORT.TMP")}) {
    if (!fs::exists(JoinPath(work, twin))) continue;
    std::error_code ec;
    const std::string to = rescued + twin.substr(std::string("REPORT.TMP").size());
    if (!rescued.empty() && !fs::exists(to, ec)) {
      fs::rename(JoinPath(work, twin), to, ec);
      if (ec) {  // another file system
        ec.clear();
        if (fs::copy_file(JoinPath(work, twin), to, ec)) fs::remove(JoinPath(work, twin), ec);
      }
    }
    if (fs::exists(JoinPath(work, twin))) {
      std::fprintf(stderr, "simulate: %s could not be moved out of %s\n", twin.c_str(), work.c_str());
      allKept = false;
    }
  }
  for (const char* name : {"POSTPONE.000", "START.000"}) {
    if (!fs::exists(JoinPath(work, name))) continue;
    std::error_code ec;
    fs::remove(JoinPath(plan.postponeAbs, name), ec);
    if (RescueFile(work, name, plan.postponeAbs).empty()) {
      std::fprintf(stderr, "simulate: %s could not be moved out of %s\n", name, work.c_str());
      allKept = false;
    }
  }
  return allKept;
}

// Each new report announced with its PERFORMANCE block; false when a report lacks its twins.
bool AnnounceReports(const Options& opt, const RunPlan& plan, const EngineRun& run) {
  bool twinsKept = true;
  // The results twins beside a report are not reports; the PERFORMANCE block follows each report.
  for (const std::string& name : ChangedFiles(run.reportsBefore, TakeSnapshot(plan.reportsAbs)))
    if (!IsPostponeFile(name) && !IsResultsTwinFile(name)) {
      std::printf("simulate: report written to %s\n", JoinPath(opt.reportsDir, name).c_str());
      if (!PrintPerformanceOfReport(JoinPath(plan.reportsAbs, name), JoinPath(opt.reportsDir, name), opt.figures))
        twinsKept = false;
    }
  return twinsKept;
}

// The run's inputs kept beside a new postponed file (extension nnn), for the resume.
void KeepInputsBesidePostponed(const RunPlan& plan, const std::string& extension) {
  if (plan.runInputs.empty()) return;
  std::string problem;
  if (!WriteWholeFile(JoinPath(plan.postponeAbs, PostponedInputsName(extension)), plan.runInputs, problem))
    std::fprintf(stderr, "simulate: the run's inputs could not be kept beside the postponed file: %s\n",
                 problem.c_str());
}

// Each new postponed simulation with its kept extensions and inputs, and the command that resumes
// it; false when its extensions could not be kept.
bool AnnouncePostponed(const Options& opt, const RunPlan& plan, const EngineRun& run) {
  bool allKept = true;
  for (const std::string& name : ChangedFiles(run.postponeBefore, TakeSnapshot(plan.postponeAbs)))
    if (name.size() == 12 && name.rfind("POSTPONE.", 0) == 0) {
      const std::string extend = JoinPath(plan.postponeAbs, ExtendName(name.substr(9)));
      std::error_code ec;
      fs::remove(extend, ec);
      std::string lines, error;
      for (const std::string& line : plan.keptExtensions) lines += line + "\n";
      if (!lines.empty() && !WriteWholeFile(extend, lines, error)) {
        std::fprintf(stderr, "simulate: %s\n", error.c_str());
        allKept = false;
      }
      KeepInputsBesidePostponed(plan, name.substr(9));
      std::printf("simulate: simulation postponed as %s; resume it with: simulate%s --resume %s NAME\n",
                  JoinPath(plan.postponeArg, name).c_str(), DirectoryOptions(opt).c_str(), name.substr(9).c_str());
    }
  return allKept;
}

// A resumed simulation's file is gone once the engine has read it; its marker, kept extensions
// and kept inputs are then stale.
void DropResumedFiles(const Options& opt, const RunPlan& plan) {
  if (!opt.resume || fs::exists(JoinPath(plan.postponeAbs, "POSTPONE." + opt.resumeNumber))) return;
  std::error_code ec;
  fs::remove(JoinPath(plan.postponeAbs, "START." + opt.resumeNumber), ec);
  fs::remove(JoinPath(plan.postponeAbs, ExtendName(opt.resumeNumber)), ec);
  fs::remove(JoinPath(plan.postponeAbs, PostponedInputsName(opt.resumeNumber)), ec);
}

// How the engine ended, said when it is not a report or a postponement.
void TellEnd(const RunPlan& plan, const LaunchResult& end) {
  if (end.signal != 0)
    std::fprintf(stderr, "simulate: %s was killed by signal %d (%s)\n", plan.build.c_str(), end.signal,
                 strsignal(end.signal));
  else if (end.status == exit_status::kAbandoned)
    std::printf("simulate: the simulation was ended without a report\n");
  else if (end.status == exit_status::kEndedEarly)
    std::printf("simulate: the simulation was ended early; the report holds the shoes played\n");
  else if (end.status != exit_status::kReport && end.status != exit_status::kPostponed)
    std::fprintf(stderr, "simulate: %s ended with status %d\n", plan.build.c_str(), end.status);
}

}  // namespace

int KeepResults(const Options& opt, const RunPlan& plan, const EngineRun& run) {
  bool allKept = MoveLeftFiles(plan);
  const bool twinsKept = AnnounceReports(opt, plan, run);
  if (!AnnouncePostponed(opt, plan, run)) allKept = false;
  DropResumedFiles(opt, plan);
  TellEnd(plan, run.end);
  const int status = run.end.status;
  const bool reported = status == exit_status::kReport || status == exit_status::kEndedEarly;
  // The working directory stays when a file could not be moved out of it.
  if (allKept) RemoveWorkDir(plan.workDir);
  else if (reported) return exit_status::kBadInput;
  // The report is there, but what simulate asked for beside it is not.
  if (!twinsKept && reported) return exit_status::kBadInput;
  return status;
}
