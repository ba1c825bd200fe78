// A run asked for over the API: its body read, its files written into the run's working area,
// and its inputs checked in-process by simulate's own checks before anything is started.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Where the inputs named by a request are looked for.
struct InputDirs {
  std::string examples;  // the installed examples (settings, tables, COUNTS.DAT)
  std::string reports;   // the reports directory (tables kept there too)
};

// A fault of a request, answered as 400 {"error", "field", "line"}: field is the settings field,
// or the request's key ("tables", "ini", "jobs", ...); line the settings text's line, 0 for none.
struct InputFault {
  std::string error;
  std::string field;
  int line = 0;
  nlohmann::ordered_json ToJson() const;
};

// What a request asks for, read from its JSON body.
struct RunDraft {
  std::string settingsText;
  std::string tablesName;  // the file name the tables are written under in the working area
  std::string tablesText;
  std::string countsText;
  std::vector<std::pair<std::string, bool>> ini;  // logical variables, as given
  int jobs = -1;                                  // -1: a plain run; 0: every core the server allows
  std::string build = "simstd";
};

// Reads the body {"settings", "tables", "counts", "ini", "jobs", "build"}: "tables" is the name of a
// tables file of the examples or the reports directory, or a tables text (it has a line break);
// "counts" names a counting-systems file (default COUNTS.DAT of the examples). maxJobs caps
// "jobs" (0: no cap). Returns false with the fault.
bool ReadRunDraft(const nlohmann::ordered_json& body, const InputDirs& dirs, int maxJobs, RunDraft& draft,
                  InputFault& fault);

// The settings, tables and counts written into dir, and the arguments of simulate for them (the
// inputs, the variables, --jobs, --build), checked with simulate's checks. Returns false with every
// fault (field and line read from each message); warnings get the checks' warnings.
bool StageRunInputs(const RunDraft& draft, const std::string& dir, std::vector<std::string>& args,
                    std::vector<std::string>& warnings, std::vector<InputFault>& faults);

// The name the settings text gives its report (reportName), or an empty text.
std::string ReportNameOf(const std::string& settingsText);
