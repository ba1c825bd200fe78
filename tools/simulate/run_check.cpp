// Step 1 of a run: everything checked before anything is started.
#include <filesystem>
#include <fstream>

#include "postpone/postpone_file.h"
#include "run_inputs_file.h"
#include "run_steps.h"

namespace {

// The build that postponed simulation number ext, from its marker file: its first byte tells a
// rounding build, its second a cover build. Empty text when there is no readable marker.
std::string BuildOfMarker(const std::string& postponeDir, const std::string& ext) {
  std::ifstream in(JoinPath(postponeDir, "START." + ext), std::ios::binary);
  char bytes[2];
  if (!in.read(bytes, 2)) return "";
  const bool rounds = bytes[0] != 0, cover = bytes[1] != 0;
  return cover ? (rounds ? "simcovr" : "simcov") : (rounds ? "simstdr" : "simstd");
}

// The numbers of the postponed simulations in a directory, for a message.
std::string PostponedNumbers(const std::string& dir) {
  std::string list;
  for (const auto& [name, stamp] : TakeSnapshot(dir)) {
    if (name.size() == 12 && name.rfind("POSTPONE.", 0) == 0) list += (list.empty() ? "" : ", ") + name.substr(9);
  }
  return list.empty() ? "none" : list;
}

// A new simulation: its inputs against every limit of the engine, and mksettings.
std::string CheckNewSimulation(const Options& opt, RunPlan& plan) {
  const std::string problem = CheckNewSimulationInputs(opt, plan.settings, plan.variables, plan.keptExtensions);
  if (!problem.empty()) return problem;
  plan.mksettings = JoinPath(plan.binDir, "mksettings");
  return CheckProgram(plan.mksettings);
}

std::string PrepareDirectories(const Options& opt, RunPlan& plan) {
  std::string problem;
  if (!PrepareDirectory(opt.reportsDir, "report directory", plan.reportsAbs, problem)) return problem;
  plan.postponeArg = opt.postponeDir.empty() ? opt.reportsDir : opt.postponeDir;
  if (!PrepareDirectory(plan.postponeArg, "postpone directory", plan.postponeAbs, problem)) return problem;
  return "";
}

// Whether a digest vouches for the postponed file: its own, or one a cut-off save left beside it.
bool HasDigest(const std::string& postponedPath) {
  std::error_code ec;
  for (const std::string& digest : DigestPathsOf(postponedPath))
    if (std::filesystem::exists(digest, ec)) return true;
  return false;
}

// The run's inputs kept beside the postponed file into plan.runInputs: none when there is no such
// file (postponed without simulate); a file that is there must hold whole inputs.
std::string ReadKeptInputs(const Options& opt, RunPlan& plan) {
  const std::string name = PostponedInputsName(opt.resumeNumber);
  const std::string path = JoinPath(plan.postponeAbs, name);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return "";
  bool ok = true;
  plan.runInputs = ReadWholeFile(path, ok);
  std::string problem = ok ? RunInputsProblem(plan.runInputs) : "it cannot be read";
  if (problem.empty()) return "";
  plan.runInputs.clear();
  return "the run's inputs kept beside the postponed simulation " + opt.resumeNumber + ", " +
         JoinPath(plan.postponeArg, name) + ", are damaged: " + problem +
         "; nothing was started and the files are kept (move that file away to resume with the results "
         "twin's inputs null)";
}

// A resumed simulation: its postponed file, the build that postponed it, its digest, the inputs
// and the extension lines kept beside it.
std::string CheckResume(const Options& opt, RunPlan& plan) {
  const std::string file = "POSTPONE." + opt.resumeNumber;
  if (!CheckInputFile(JoinPath(plan.postponeAbs, file), "postponed simulation").empty())
    return "there is no postponed simulation " + opt.resumeNumber + " (" + file + ") in " + plan.postponeArg +
           "; postponed simulations there: " + PostponedNumbers(plan.postponeAbs);
  const std::string marked = BuildOfMarker(plan.postponeAbs, opt.resumeNumber);
  if (!marked.empty() && opt.buildGiven && marked != opt.build)
    return "the postponed simulation " + opt.resumeNumber + " was postponed by " + marked +
           " and cannot be resumed by " + opt.build + "; use --build " + marked + " or leave --build out";
  if (!marked.empty()) plan.build = marked;
  if (!opt.unverified && !HasDigest(JoinPath(plan.postponeAbs, file)))
    return "the postponed simulation " + opt.resumeNumber + " (" + JoinPath(plan.postponeArg, file) +
           ") has no digest file " + file + ".sum, so damage to it cannot be found; it is kept as it is. "
           "To resume it all the same, unchecked, add --unverified";
  if (const std::string problem = ReadKeptInputs(opt, plan); !problem.empty()) return problem;
  std::ifstream kept(JoinPath(plan.postponeAbs, ExtendName(opt.resumeNumber)));
  for (std::string line; std::getline(kept, line);)
    if (!line.empty()) plan.keptExtensions.push_back(line);
  return "";
}

}  // namespace

std::string CheckRunInputs(const Options& opt, const char* argv0, RunPlan& plan) {
  plan.binDir = opt.binDir.empty() ? OwnDirectory(argv0) : opt.binDir;
  if (plan.binDir.empty()) return "cannot find the directory of the engine programs; name it with --bin DIR";
  plan.build = opt.build;
  std::string problem;
  if (!opt.resume && !(problem = CheckNewSimulation(opt, plan)).empty()) return problem;
  if (!(problem = PrepareDirectories(opt, plan)).empty()) return problem;
  if (opt.resume && !(problem = CheckResume(opt, plan)).empty()) return problem;
  plan.engine = JoinPath(plan.binDir, plan.build);
  return CheckProgram(plan.engine);
}
