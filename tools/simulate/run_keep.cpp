// Step 4 of a run: the files the engine left in the working directory go to the user's
// directories, the user is told where the report and a postponed simulation are, and the engine's
// end becomes simulate's exit status.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "command_line.h"
#include "progress_file.h"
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

// A report the engine could not write in the report directory, REPORT.TMP of the working
// directory, and what was written of one it could not finish: where they were moved to.
struct RescuedReport {
  std::string report, partial;
};

// The report and its twins, and the postponed file and its marker, out of the working directory;
// false when one could not be moved.
bool MoveLeftFiles(const RunPlan& plan, RescuedReport& moved) {
  const std::string& work = plan.workDir;
  bool allKept = true;
  std::string& rescued = moved.report;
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
  // What the engine wrote of a REPORT.TMP it could not finish; it is announced as such.
  if (fs::exists(JoinPath(work, "REPORT.TMP.partial")) &&
      (moved.partial = RescueFile(work, "REPORT.TMP.partial", plan.reportsAbs)).empty()) {
    std::fprintf(stderr, "simulate: REPORT.TMP.partial could not be moved out of %s\n", work.c_str());
    allKept = false;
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

bool EndedWithReport(int status) { return status == exit_status::kReport || status == exit_status::kEndedEarly; }

// The path of the report this engine took, as it wrote it into the working directory: a path in
// the report directory, or its REPORT.TMP, then moved out (moved). Empty when it took none. Only
// this name is read, so that a run beside others in the same report directory never takes their
// reports for its own.
std::string OwnReportPath(const RunPlan& plan, const RescuedReport& moved) {
  bool ok = false;
  std::string path = ReadWholeFile(JoinPath(plan.workDir, kReportNameName), ok);
  if (!ok) return "";
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path == "REPORT.TMP" ? moved.report : path;
}

// The run's own report announced with its PERFORMANCE block; false when it lacks its twins. A
// report is whole only when the engine ended with one: what an engine that failed while writing
// left behind (NAME.partial, or a file under the report's name) is named as not a report.
bool AnnounceReport(const Options& opt, const RunPlan& plan, const EngineRun& run, const RescuedReport& moved) {
  const bool whole = EndedWithReport(run.end.status) && run.end.signal == 0;
  const std::string report = OwnReportPath(plan, moved);
  std::error_code ec;
  const bool there = !report.empty() && fs::exists(report, ec);
  std::string partial = moved.partial;
  if (partial.empty() && !report.empty() && !there && fs::exists(report + ".partial", ec)) partial = report + ".partial";
  if (!there) {
    if (!whole && !partial.empty()) {
      const std::string message = "the report could not be written whole; what was written is kept as " +
                                  JoinPath(opt.reportsDir, fs::path(partial).filename().string());
      std::fprintf(stderr, "simulate: %s\n", message.c_str());
      NoteRunMessage(message);
    }
    return true;
  }
  const std::string shown = JoinPath(opt.reportsDir, fs::path(report).filename().string());
  if (!whole) {
    const std::string message = shown + " may not be a whole report: the engine did not end with one";
    std::fprintf(stderr, "simulate: %s\n", message.c_str());
    NoteRunMessage(message);
    return true;
  }
  NoteRunReport(report);
  std::printf("simulate: report written to %s\n", shown.c_str());
  if (PrintPerformanceOfReport(report, shown, opt.figures)) return true;
  NoteRunMessage("the report " + shown + " was written, but its results twins could not both be written");
  return false;
}

// The run's inputs kept beside a new postponed file (extension nnn), for the resume; written whole
// or not at all, so that a cut-off write leaves no torn copy.
void KeepInputsBesidePostponed(const RunPlan& plan, const std::string& extension) {
  if (plan.runInputs.empty()) return;
  std::string problem;
  if (!WriteFileAtomically(JoinPath(plan.postponeAbs, PostponedInputsName(extension)), plan.runInputs, problem))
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
  std::string failure;
  if (end.signal != 0)
    failure = plan.build + " was killed by signal " + std::to_string(end.signal) + " (" + strsignal(end.signal) + ")";
  else if (end.status == exit_status::kAbandoned)
    std::printf("simulate: the simulation was ended without a report\n");
  else if (end.status == exit_status::kEndedEarly)
    std::printf("simulate: the simulation was ended early; the report covers what was played\n");
  else if (end.status != exit_status::kReport && end.status != exit_status::kPostponed)
    failure = plan.build + " ended with status " + std::to_string(end.status);
  if (failure.empty()) return;
  std::fprintf(stderr, "simulate: %s\n", failure.c_str());
  NoteRunMessage(failure);
}

// A postponement asked by SIGUSR1 that did not happen: the engine's reasons when its save failed,
// otherwise the run ended before the engine looked for the request.
void TellPostponementMissed(const RunPlan& plan, const LaunchResult& end) {
  if (!PlainPostponeSignal::Requested() || end.status == exit_status::kPostponed) return;
  bool ok = false;
  const std::string text = ReadWholeFile(JoinPath(plan.workDir, kPostponeRequestName), ok);
  // The reasons are the lines of the engine's screen: joined, without their margins and bells.
  std::string reason, word;
  for (char ch : text + "\n") {
    if (ch != ' ' && ch != '\n' && ch != '\a') {
      word += ch;
      continue;
    }
    if (!word.empty()) reason += (reason.empty() ? "" : " ") + word;
    word.clear();
  }
  const std::string message =
      reason.empty() ? "SIGUSR1 asked for a postponement, but the run ended before the engine could make it"
                     : "the run could not be postponed as SIGUSR1 asked: " + reason + "; it played on";
  std::fprintf(stderr, "simulate: %s\n", message.c_str());
}

}  // namespace

int KeepResults(const Options& opt, const RunPlan& plan, const EngineRun& run) {
  RescuedReport moved;
  bool allKept = MoveLeftFiles(plan, moved);
  const bool twinsKept = AnnounceReport(opt, plan, run, moved);
  if (!AnnouncePostponed(opt, plan, run)) allKept = false;
  DropResumedFiles(opt, plan);
  TellEnd(plan, run.end);
  TellPostponementMissed(plan, run.end);
  const int status = run.end.status;
  // The working directory stays when a file could not be moved out of it.
  if (allKept) RemoveWorkDir(plan.workDir);
  else if (EndedWithReport(status)) return exit_status::kBadInput;
  // The report is there, but what simulate asked for beside it is not.
  if (!twinsKept && EndedWithReport(status)) return exit_status::kBadInput;
  return status;
}
