#include "sweep_inputs.h"

#include "simulate/rule_variables.h"
#include "simulate/sweep_points.h"

using Json = nlohmann::ordered_json;

namespace {

InputFault Fault(std::string error, std::string field) { return {std::move(error), std::move(field), 0}; }

// A value of the list as text: a text as it is, a number as JSON writes it, true and false as
// the TRUE and FALSE of a logical variable.
bool ValueText(const Json& value, std::string& text) {
  if (value.is_string()) text = value.get<std::string>();
  else if (value.is_boolean()) text = value.get<bool>() ? "TRUE" : "FALSE";
  else if (value.is_number()) text = value.dump();
  else return false;
  return true;
}

// One {"field": NAME, "values": [...]} as FIELD=V1,V2,... (values separated by | when one holds a
// comma), checked by simulate sweep's reading of --vary.
bool ReadVary(const Json& item, std::size_t index, const std::set<std::string>& tested,
              std::vector<SweepField>& fields, std::string& text, InputFault& fault) {
  const std::string where = "vary[" + std::to_string(index) + "]";
  if (!item.is_object() || !item.value("field", Json()).is_string() || !item.value("values", Json()).is_array()) {
    fault = Fault(where + ": must be {\"field\": NAME, \"values\": [V1, V2, ...]}", "vary");
    return false;
  }
  std::vector<std::string> values;
  bool comma = false;
  for (const Json& v : item["values"]) {
    std::string value;
    // A value with '|' is refused because that character may separate the list, and the value
    // would then be split in two.
    if (!ValueText(v, value) || value.find('|') != std::string::npos) {
      fault = Fault(where + ": each value must be a text, a number, true or false, without '|'", "vary");
      return false;
    }
    comma = comma || value.find(',') != std::string::npos;
    values.push_back(value);
  }
  text = item["field"].get<std::string>() + "=";
  // "65 %" and "75 %" for penetration give "penetration=65 %,75 %"; the values "1,2" and "3" are
  // joined as "1,2|3". An empty list leaves nothing after the '=', which ParseVary is left to
  // judge.
  for (std::size_t i = 0; i < values.size(); ++i) text += (i == 0 ? "" : comma ? "|" : ",") + values[i];
  // A single value holding a comma needs the | that marks the list as |-separated.
  if (comma && values.size() == 1) text += "|";
  SweepField field;
  std::string error;
  if (!ParseVary(text, tested, fields, field, error)) {
    fault = Fault(where + ": " + error, "vary");
    return false;
  }
  // Added only after ParseVary accepts it; the next item is parsed against the fields gathered so
  // far.
  fields.push_back(field);
  return true;
}

}  // namespace

bool ReadSweepDraft(const Json& body, const InputDirs& dirs, int maxJobs, SweepDraft& draft, InputFault& fault) {
  if (!body.is_object()) {
    fault = Fault("the body must be a JSON object {\"settings\": ..., \"tables\": ..., \"vary\": [...]}", "body");
    return false;
  }
  // Works on a copy without the sweep's own keys, so that ReadRunDraft sees the body of a plain
  // run.
  Json runBody = body;
  runBody.erase("vary");
  runBody.erase("shoes");
  if (!ReadRunDraft(runBody, dirs, maxJobs, draft.run, fault)) return false;
  // A negative count means a plain run without --jobs; a sweep takes the server's cap instead, so
  // with maxJobs 8 and no "jobs" it gets 8.
  if (draft.run.jobs < 0) draft.run.jobs = maxJobs;

  const Json shoes = body.value("shoes", Json());
  if (!shoes.is_null()) {
    // The type is tested before the value is read: 1.5 and "5" are refused as well as 0. A missing
    // or null key leaves draft.shoes empty, and no --shoes is passed.
    if (!shoes.is_number_integer() || shoes.get<long long>() < 1) {
      fault = Fault("shoes: must be a whole number of 1 or more, or left out for the settings' maxShoes", "shoes");
      return false;
    }
    draft.shoes = std::to_string(shoes.get<long long>());
  }

  const Json vary = body.value("vary", Json());
  if (!vary.is_array() || vary.empty()) {
    fault = Fault("vary: give the fields to vary, [{\"field\": \"penetration\", \"values\": [\"65 %\", \"75 %\"]}]", "vary");
    return false;
  }
  // Needs the tables text that ReadRunDraft has filled in, so it cannot move above that call.
  const std::set<std::string> tested = TestedVariables(draft.run.tablesText);
  std::vector<SweepField> fields;
  for (std::size_t i = 0; i < vary.size(); ++i) {
    std::string text;
    // Success adds exactly one field, so fields.back() below belongs to this item.
    if (!ReadVary(vary[i], i, tested, fields, text, fault)) return false;
    draft.varyTexts.push_back(text);
    draft.varied.push_back(fields.back().name);
  }
  // Counted once all fields are read, as the points depend on the whole list; a count equal to the
  // limit still passes.
  const std::size_t points = SweepPoints(fields).size();
  if (points > kMaxSweepPointsWithoutYes) {
    fault = Fault("vary: " + std::to_string(points) + " points are more than the server runs in one sweep (" +
                      std::to_string(kMaxSweepPointsWithoutYes) + ", each a whole run)",
                  "vary");
    return false;
  }
  draft.points = int(points);
  return true;
}

bool StageSweepInputs(const SweepDraft& draft, const std::string& dir, std::vector<std::string>& args,
                      std::vector<std::string>& warnings, std::vector<InputFault>& faults) {
  // Comes first because the sweep's options are appended to the arguments it gives; on a fault
  // nothing is added.
  if (!StageRunInputs(draft.run, dir, args, warnings, faults)) return false;
  // simulate's arguments of a run (variables, build, jobs, the three inputs) are sweep's too.
  for (const std::string& v : draft.varyTexts) args.insert(args.end(), {"--vary", v});
  if (!draft.shoes.empty()) args.insert(args.end(), {"--shoes", draft.shoes});
  return true;
}
