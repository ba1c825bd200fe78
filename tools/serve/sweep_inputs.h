// A sweep asked for over the API: the run's inputs as POST /api/runs takes them, the fields to
// vary and the shoes of every point, checked with simulate sweep's own checks (the fields and
// values, the number of points) and simulate's checks of the inputs, before anything starts.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_inputs.h"

struct SweepDraft {
  RunDraft run;
  std::vector<std::string> varyTexts;  // FIELD=V1,V2,... as --vary takes them
  std::vector<std::string> varied;     // the fields' names
  std::string shoes;                   // empty: the settings' maxShoes
  int points = 0;
};

// Reads {"settings", "tables", "counts", "ini", "jobs", "build", "vary": [{"field", "values"}],
// "shoes"}; jobs is capped by maxJobs (0: no cap), and left out it is maxJobs. False with the fault.
bool ReadSweepDraft(const nlohmann::ordered_json& body, const InputDirs& dirs, int maxJobs, SweepDraft& draft,
                    InputFault& fault);

// The inputs written into dir and checked; args are those of simulate sweep after its name
// (without --out). False with every fault.
bool StageSweepInputs(const SweepDraft& draft, const std::string& dir, std::vector<std::string>& args,
                      std::vector<std::string>& warnings, std::vector<InputFault>& faults);
