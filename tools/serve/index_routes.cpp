/*
 * Accepts requests for index generation and serves the tables they produce. ReadIndexDraft checks
 * the body key by key and fills an IndexDraft, sending the refusal itself at the first fault;
 * CreateIndexes then lets IndexBook::Make write the draft's files and hands the job to CreateJob.
 * Empty plays or system in the draft mean that the matching option is left off analyze's command
 * line.
 */
#include "index_routes.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

#include "api_answers.h"
#include "common/settings_text.h"
#include "job_routes.h"
#include "run_inputs.h"
#include "served_files.h"
#include "simulate/work_dir.h"

using Json = nlohmann::ordered_json;

namespace {

const JobNames kIndexes = {"/api/indexes", "indexes", "index generation", "index generations", " to stop"};

void SendFault(httplib::Response& res, const std::string& error, const std::string& field, int line = 0) {
  SendJson(res, 400, InputFault{error, field, line}.ToJson());
}

// The settings text read as analyze reads it; false with a 400 naming the first refused line's
// field and line. systemName gets the game's counting system.
bool CheckSettingsText(const std::string& text, std::string& systemName, httplib::Response& res) {
  SettingsRecord record = DefaultSettingsRecord();
  std::vector<SettingsTextError> errors;
  SettingsTextExtras extras;
  if (!ApplySettingsText(text, record, errors, extras)) {
    const SettingsTextError& first = errors.empty() ? SettingsTextError{0, "the settings text is refused"} : errors.front();
    std::string field = "settings";
    if (first.line > 0) {
      std::istringstream lines(text);
      std::string line;
      for (int n = 1; n <= first.line && std::getline(lines, line); ++n) {
      }
      if (std::string name = SettingsLineName(line); !name.empty()) field = name;
    }
    std::string where = "settings";
    if (first.line > 0) where.append(1, ':').append(std::to_string(first.line));
    SendFault(res, where + ": " + first.message, field, first.line);
    return false;
  }
  systemName = record.systemName.Text();
  return true;
}

// A bundled (or reports directory) file's text by its plain name; false when there is none.
bool ReadNamed(const ServedDirs& dirs, const std::string& name, std::string& text) {
  if (!IsPlainName(name)) return false;
  std::string path = ResolveInside(dirs.examples, name);
  // The examples come first, so a file of the same name in the reports directory does not replace
  // a bundled one.
  if (path.empty()) path = ResolveInside(dirs.reports, name);
  bool ok = !path.empty();
  if (ok) text = ReadWholeFile(path, ok);
  return ok;
}

// Whether the counting-systems text has a system of that name (the first word of a line).
bool HasSystem(const std::string& counts, const std::string& name) {
  // The name is spliced into the pattern as it is, so callers must pass only letters, digits and
  // underscores. The character required after it stops HI from matching a line that begins with
  // HILO, and case is ignored.
  const std::regex line("(^|\n)[ \t]*" + name + "[ \t(]", std::regex::icase);
  return std::regex_search(counts, line);
}

// Reads {"settings", "plays", "jobs", "system"}; false with the answer sent.
bool ReadIndexDraft(const Json& body, const ServedDirs& dirs, IndexDraft& draft, httplib::Response& res) {
  if (!body.is_object()) {
    SendFault(res, "the body must be a JSON object {\"settings\": ..., \"plays\": ..., \"jobs\": N}", "body");
    return false;
  }
  // Unknown keys are refused, so a misspelt "job" gives an error instead of a generation with the
  // default.
  for (const auto& [key, value] : body.items())
    if (key != "settings" && key != "plays" && key != "jobs" && key != "system") {
      SendFault(res, "unknown key \"" + key + "\" (settings, plays, jobs, system)", key);
      return false;
    }
  const Json settings = body.value("settings", Json());
  if (!settings.is_string() || settings.get<std::string>().empty()) {
    SendFault(res, "settings: give a settings text or the name of a bundled settings file", "settings");
    return false;
  }
  draft.settingsText = settings.get<std::string>();
  // Text without a line break is taken as a file name. The same string serves as name and result,
  // which works because ReadNamed has finished with the name before it assigns the text; the
  // message below therefore takes the name from settings.
  if (draft.settingsText.find('\n') == std::string::npos &&
      !ReadNamed(dirs, draft.settingsText, draft.settingsText)) {
    SendFault(res, "settings: there is no settings file \"" + settings.get<std::string>() +
                       "\" in the examples or the reports directory (a plain file name, no path)",
              "settings");
    return false;
  }
  std::string gameSystem;
  if (!CheckSettingsText(draft.settingsText, gameSystem, res)) return false;
  // A missing counting-systems file is a matter of the server's installation and not of the
  // request, hence 500 and no field.
  if (!ReadNamed(dirs, "COUNTS.DAT", draft.countsText)) {
    SendError(res, 500, "the counting systems (COUNTS.DAT) are not installed with the examples");
    return false;
  }

  const Json plays = body.value("plays", Json());
  if (!plays.is_null()) {
    // i18, fab4, insurance or HANDvUP, comma-separated; analyze checks that the rules have the cell.
    static const std::regex kPlays(
        R"(^((i18|fab4|insurance|([4-9]|1[0-9]|2[01]|A[2-9]|[2-9]{2}|TT|AA)v([2-9]|T|A)),)*)"
        R"((i18|fab4|insurance|([4-9]|1[0-9]|2[01]|A[2-9]|[2-9]{2}|TT|AA)v([2-9]|T|A))$)");
    if (!plays.is_string() ||
        (plays.get<std::string>() != "all" && !std::regex_match(plays.get<std::string>(), kPlays))) {
      SendFault(res, "plays: must be \"i18\", \"fab4\", \"insurance\", hands against up cards such as \"16vT,A7v2\" "
                     "(comma-separated), or \"all\"",
                "plays");
      return false;
    }
    // "all" leaves draft.plays empty, the same as leaving the key out.
    if (plays.get<std::string>() != "all") draft.plays = plays.get<std::string>();
  }

  const Json jobs = body.value("jobs", Json(0));
  // The range is checked on the wide integer, before the cast to int below. A value such as 4.0 is
  // refused because JSON reads it as a floating-point number.
  if (!jobs.is_number_integer() || jobs.get<long long>() < 0 || jobs.get<long long>() > 4096) {
    SendFault(res, "jobs: must be a whole number from 0 (every core) to 4096", "jobs");
    return false;
  }
  draft.jobs = int(jobs.get<long long>());
  // A cap lowers the number without refusing the request, and 0 must be replaced too, since it
  // stands for every core. With a cap of 8, both 0 and 32 become 8, and 4 stays.
  if (dirs.maxJobs > 0 && (draft.jobs == 0 || draft.jobs > dirs.maxJobs)) draft.jobs = dirs.maxJobs;

  const Json system = body.value("system", Json());
  if (!system.is_null()) {
    static const std::regex kName(R"(^[A-Za-z][A-Za-z0-9_]{0,31}$)");
    // The order matters: kName has to accept the name before HasSystem builds a pattern from it.
    if (!system.is_string() || !std::regex_match(system.get<std::string>(), kName) ||
        !HasSystem(draft.countsText, system.get<std::string>())) {
      SendFault(res, "system: must name a counting system of COUNTS.DAT (HILO, KO, ...)", "system");
      return false;
    }
    draft.system = system.get<std::string>();
  } else {
    // Without a chosen system the game's own one is used, so it has to be a count: a blank name,
    // or one beginning with BASIC in any case, is refused. draft.system stays empty otherwise.
    std::string upper = gameSystem;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper.find_first_not_of(' ') == std::string::npos || upper.rfind("BASIC", 0) == 0) {
      SendFault(res, "system: the game counts with " + (upper.empty() ? std::string("no system") : gameSystem) +
                         " (its systemName): choose a counting system of COUNTS.DAT",
                "system");
      return false;
    }
  }
  return true;
}

void CreateIndexes(const httplib::Request& req, httplib::Response& res, IndexBook& indexes, const ServedDirs& dirs) {
  Json body;
  if (!ReadBody(req, res, body)) return;
  IndexDraft draft;
  if (!ReadIndexDraft(body, dirs, draft, res)) return;
  // The draft has passed its checks by now, so a failure in Make comes from writing the job's
  // files and is answered with 500. The callback refers to the local draft and must run before
  // this function returns.
  CreateJob(res, indexes, kIndexes, [&draft](const std::string& id, const std::string& dir, Json&,
                                             httplib::Response& refusal) -> std::unique_ptr<Job> {
    std::string error;
    std::unique_ptr<Job> job = IndexBook::Make(draft, id, dir, error);
    if (job == nullptr) SendError(refusal, 500, error);
    return job;
  });
}

}  // namespace

void SetUpIndexRoutes(httplib::Server& server, IndexBook& indexes, const ServedDirs& dirs) {
  server.Post("/api/indexes", [&indexes, &dirs](const httplib::Request& req, httplib::Response& res) {
    CreateIndexes(req, res, indexes, dirs);
  });
  SetUpJobRoutes(server, indexes, kIndexes);
  server.Get(R"(/api/indexes/([A-Za-z0-9._-]+)/tables)", [&indexes](const httplib::Request& req,
                                                                    httplib::Response& res) {
    const std::string id = req.matches[1];
    // TablesOf gives an empty path while analyze is still running, so a half-written tables file
    // is not offered. The download is named after the id, which keeps the files of several
    // generations apart.
    SendJobFile(req, res, indexes, kIndexes, id, indexes.TablesOf(id), id + ".tbl",
                "has no tables file (it has not ended)");
  });
}
