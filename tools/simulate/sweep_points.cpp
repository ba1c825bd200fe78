/*
 * Turns the --vary texts into checked fields, the fields into the cross product of points, and the
 * figures of finished runs into CSV and a printed table. ParseVary takes one text at a time and is
 * given the fields before it; SweepPoints then combines their values by index. SweepFigures builds
 * the part of a row that comes from a twin, and SweepCsv and SweepTable look its keys up by name,
 * so those names have to agree with SweepFigureNames and with the table's own list.
 */
#include "sweep_points.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/settings_text.h"
#include "results/performance.h"

using Json = nlohmann::ordered_json;

namespace {

// Local helpers rather than common/text's, whose SplitLines the tests' support also defines: the
// tests link this file.
std::string Trim(const std::string& text) {
  const std::size_t a = text.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return text.substr(a, text.find_last_not_of(" \t\r") - a + 1);
}

// Changes ASCII letters alone, whatever the locale.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

std::vector<std::string> SplitValues(const std::string& list) {
  // One | anywhere makes it the separator, so "1,2|3,4" gives "1,2" and "3,4", while "1,2" alone
  // gives "1" and "2".
  const char separator = list.find('|') != std::string::npos ? '|' : ',';
  std::vector<std::string> values;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = list.find(separator, start);
    // Empty pieces are kept, also after a trailing separator, so that ParseVary can refuse them.
    values.push_back(Trim(list.substr(start, at == std::string::npos ? std::string::npos : at - start)));
    if (at == std::string::npos) return values;
    start = at + 1;
  }
}

// The field name meant by a wrong one: the same letters in another case.
std::string Suggestion(const std::string& name, const std::set<std::string>& variables) {
  // Settings fields are tried before variables, in the same order of precedence as in ParseVary.
  // An empty text means that there is nothing to suggest.
  for (const std::string& field : SettingsFieldNames())
    if (Upper(field) == Upper(name)) return field;
  if (variables.count(Upper(name)) > 0) return Upper(name);
  if (Upper(name) == "SPREAD") return "spread";
  return "";
}

// The value of a settings field is not checked here and goes on to the run as typed.
std::string CheckValue(const SweepField& field, const std::string& value) {
  if (field.kind == SweepFieldKind::kVariable && Upper(value) != "TRUE" && Upper(value) != "FALSE")
    return "the variable " + field.name + " is TRUE or FALSE, not \"" + value + "\"";
  if (field.kind == SweepFieldKind::kSpread) {
    std::string error;
    const auto spread = ParseSpread(value, error);
    if (!spread) return error;
    if (spread->min < 1) return "spread " + value + ": a swept spread starts at a bet of 1 or more";
  }
  return "";
}

std::string Figure(const Json& v, const char* format) {
  // A null, as SweepFigures gives for a figure the twin lacks, shows as n/a.
  if (!v.is_number()) return v.is_string() ? v.get<std::string>() : "n/a";
  char text[48];
  std::snprintf(text, sizeof text, format, v.get<double>());
  return text;
}

std::string CsvField(const Json& v) {
  if (v.is_null()) return "";
  // Floating values get ten significant digits, while integers are written in full by dump: %.10g
  // would turn 12345678901 into 1.23456789e+10.
  if (v.is_number_float()) {
    char text[48];
    std::snprintf(text, sizeof text, "%.10g", v.get<double>());
    return text;
  }
  const std::string text = v.is_string() ? v.get<std::string>() : v.dump();
  // A comma, quote or line break forces quoting, with inner quotes doubled: a"b,c becomes
  // "a""b,c".
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

bool ParseVary(const std::string& text, const std::set<std::string>& testedVariables,
               const std::vector<SweepField>& earlier, SweepField& field, std::string& error) {
  // Without an = the name is the whole text; the check on eq refuses that before the values are
  // cut out.
  const std::size_t eq = text.find('=');
  field = SweepField{};
  field.name = Trim(text.substr(0, eq));
  const auto where = "--vary " + text + ": ";
  if (eq == std::string::npos || field.name.empty()) {
    error = where + "expected FIELD=V1,V2,...";
    return false;
  }
  const std::vector<std::string> names = SettingsFieldNames();
  // Names are matched in their exact case, and spread comes first, so it means the ramp even if a
  // field or variable had the same name.
  if (field.name == "spread") {
    field.kind = SweepFieldKind::kSpread;
  } else if (std::find(names.begin(), names.end(), field.name) != names.end()) {
    field.kind = SweepFieldKind::kSetting;
  } else if (testedVariables.count(field.name) > 0) {
    field.kind = SweepFieldKind::kVariable;
  } else {
    const std::string suggestion = Suggestion(field.name, testedVariables);
    error = where + "no field is called \"" + field.name + "\"" +
            (suggestion.empty() ? "" : " (did you mean " + suggestion + "?)") +
            ": a sweep varies a field of the settings text (mksettings --template lists them), a variable the "
            "playing tables test, or spread";
    return false;
  }
  // The rows are keyed by field name, so a second field of the same name would overwrite the first
  // one's value.
  for (const SweepField& other : earlier)
    if (other.name == field.name) {
      error = where + field.name + " is varied twice";
      return false;
    }
  const std::string list = Trim(text.substr(eq + 1));
  if (list.empty()) {
    error = where + "the list of values is empty";
    return false;
  }
  field.values = SplitValues(list);
  for (const std::string& value : field.values) {
    if (value.empty()) {
      error = where + "an empty value in the list";
      return false;
    }
    if (const std::string wrong = CheckValue(field, value); !wrong.empty()) {
      error = where + wrong;
      return false;
    }
    // Compares the trimmed texts, so 8 and 8.0 count as two values.
    if (std::count(field.values.begin(), field.values.end(), value) > 1) {
      error = where + "the value " + value + " is given twice";
      return false;
    }
  }
  return true;
}

std::vector<std::vector<std::size_t>> SweepPoints(const std::vector<SweepField>& fields) {
  // Starts from one empty point, which each field extends by each of its values. Two fields of two
  // values give 0,0 then 0,1 then 1,0 then 1,1: the last field changes fastest, and this order
  // sets the numbers of the point directories.
  std::vector<std::vector<std::size_t>> points = {{}};
  for (const SweepField& field : fields) {
    std::vector<std::vector<std::size_t>> longer;
    for (const auto& point : points)
      for (std::size_t v = 0; v < field.values.size(); ++v) {
        longer.push_back(point);
        longer.back().push_back(v);
      }
    points = longer;
  }
  // Without fields the empty starting point would be left over, so no points are returned instead.
  return fields.empty() ? std::vector<std::vector<std::size_t>>{} : points;
}

// These are the keys of SweepFigures, the figure columns of the CSV and the names --plot accepts.
// The list is static, so the reference stays valid.
const std::vector<std::string>& SweepFigureNames() {
  static const std::vector<std::string> names = {"rounds", "advantage", "advantage_se", "win_per_round",
                                                 "sd_per_round", "di", "score", "n0", "ror"};
  return names;
}

Json SweepFigures(const Json& twin) {
  // Gives null for a missing member or a parent that is not an object, so every figure's key is
  // present in the row even if the twin lacks a block.
  auto member = [](const Json& j, const char* key) -> Json {
    return j.is_object() && j.contains(key) ? j[key] : Json(nullptr);
  };
  const Json main = member(twin, "main"), performance = member(twin, "performance");
  return Json{{"rounds", member(main, "roundsPlayed")},
              {"advantage", member(main, "initialBetAdvantage")},
              {"advantage_se", member(main, "initialBetAdvantageSe")},
              {"win_per_round", member(performance, "winPerRound")},
              {"sd_per_round", member(performance, "sdPerRound")},
              {"di", member(performance, "di")},
              {"score", member(performance, "score")},
              {"n0", member(performance, "n0")},
              {"ror", member(performance, "riskOfRuin")}};
}

std::string SweepCsv(const std::vector<std::string>& fieldNames, const Json& rows) {
  std::vector<std::string> columns = fieldNames;
  columns.insert(columns.end(), SweepFigureNames().begin(), SweepFigureNames().end());
  std::string text;
  for (const std::string& c : columns) text += (text.empty() ? "" : ",") + CsvField(Json(c));
  text += "\n";
  for (const Json& row : rows) {
    std::string line;
    // The separator depends on the position and not on whether line is empty, because a first cell
    // can itself be empty.
    for (std::size_t i = 0; i < columns.size(); ++i)
      line += (i == 0 ? "" : ",") + CsvField(row.contains(columns[i]) ? row[columns[i]] : Json(nullptr));
    text += line + "\n";
  }
  return text;
}

std::string SweepTable(const std::vector<std::string>& fieldNames, const Json& rows) {
  struct Column {
    std::string name, format;
  };
  std::vector<Column> columns;
  // An empty format marks a varied field, whose value is shown as typed; the figures have a printf
  // format.
  for (const std::string& f : fieldNames) columns.push_back({f, ""});
  const Column figures[] = {{"rounds", "%.0f"}, {"advantage", "%.3f"}, {"advantage_se", "%.3f"},
                            {"win_per_round", "%.5f"}, {"sd_per_round", "%.4f"}, {"di", "%.3f"},
                            {"score", "%.3f"}, {"n0", "%.0f"}, {"ror", "%.4f"}};
  columns.insert(columns.end(), std::begin(figures), std::end(figures));
  std::vector<std::vector<std::string>> cells;
  std::vector<std::size_t> widths;
  // The widths start from the headings and grow with the cells, so rendering has to wait until
  // every row has been measured.
  for (const Column& c : columns) widths.push_back(c.name.size());
  for (const Json& row : rows) {
    std::vector<std::string> line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Json& v = row.contains(columns[i].name) ? row[columns[i].name] : Json(nullptr);
      line.push_back(columns[i].format.empty() ? (v.is_string() ? v.get<std::string>() : v.dump())
                                               : Figure(v, columns[i].format.c_str()));
      widths[i] = std::max(widths[i], line.back().size());
    }
    cells.push_back(line);
  }
  auto render = [&](const std::vector<std::string>& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // The subtraction is unsigned and cannot wrap, since each text rendered was counted in
      // widths. Varied fields are padded on the right and figures on the left, which lines the
      // numbers up at their ends.
      const std::string pad(widths[i] - line[i].size(), ' ');
      text += (i == 0 ? "" : "  ") + (i < fieldNames.size() ? line[i] + pad : pad + line[i]);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + "\n";
  };
  std::vector<std::string> header;
  for (const Column& c : columns) header.push_back(c.name);
  std::string text = render(header);
  for (const auto& line : cells) text += render(line);
  return text;
}
