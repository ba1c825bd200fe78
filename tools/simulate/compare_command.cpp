/*
 * Reads two or more JSON twins, compares them and prints the result as text or as JSON.
 * CompareCommand first parses every file and checks that the schemas agree, then runs each through
 * LoadTwin, and only then calls CompareTwins. That builds one JSON object, and ComparisonText
 * draws on nothing else, so both outputs hold the same figures. The first file is the reference
 * for every difference. A figure that a twin lacks travels as an empty optional, then as JSON
 * null, and is printed as n/a.
 */
#include "compare_command.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "command_line.h"
#include "results/rules_line.h"
#include "results/twin_figures.h"
#include "twins.h"
#include "work_dir.h"

using Json = nlohmann::ordered_json;

namespace {

// Anything but a JSON number gives an empty optional, so a figure the twin does not hold is not
// mistaken for 0.
std::optional<double> NumberAt(const Json& j, const char* block, const char* key) {
  const Json& v = Member(Member(j, block), key);
  return v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt;
}

// A figure of a twin and its standard error, when it has one.
struct Measured {
  // With se empty the difference from the first twin is still given, but without an error or z.
  std::optional<double> value, se;
};

// One row of the comparison. The name goes into the JSON and also picks the number format in
// FormatOf. The last field is a plain function pointer, so the lambdas in kFigures cannot capture
// anything.
struct FigureDef {
  const char* name;
  const char* label;
  Measured (*of)(const Json& twin);
};

// Serves as the row of DI itself and as the source of the errors derived from it in the rows
// below.
Measured Di(const Json& t) { return {NumberAt(t, "performance", "di"), NumberAt(t, "performance", "diSe")}; }

// The errors of SCORE = DI^2, N0 = 10^6 / DI^2 and W = DI x SD / 1000 follow from that of DI
// (to first order, the SD taken as exact).
const FigureDef kFigures[] = {
    {"rounds", "rounds played", [](const Json& t) { return Measured{NumberAt(t, "main", "roundsPlayed"), std::nullopt}; }},
    {"advantage", "advantage, % of the initial bet",
     [](const Json& t) {
       return Measured{NumberAt(t, "main", "initialBetAdvantage"), NumberAt(t, "main", "initialBetAdvantageSe")};
     }},
    {"win_per_round", "win per round, units",
     [](const Json& t) {
       const Measured di = Di(t);
       const auto sd = NumberAt(t, "performance", "sdPerRound");
       Measured m{NumberAt(t, "performance", "winPerRound"), std::nullopt};
       // W is DI times a constant here, so its error scales alike: a DI error of 0.5 with an SD of
       // 1.2 gives 0.0006.
       if (di.se && sd) m.se = *di.se * *sd / 1000;
       return m;
     }},
    {"sd_per_round", "SD per round, units",
     [](const Json& t) { return Measured{NumberAt(t, "performance", "sdPerRound"), std::nullopt}; }},
    {"di", "DI", Di},
    {"score", "SCORE",
     [](const Json& t) {
       const Measured di = Di(t);
       Measured m{NumberAt(t, "performance", "score"), std::nullopt};
       // The derivative of DI^2 is 2 x DI: a DI of 6 with an error of 0.5 gives 6. The absolute
       // value keeps the error positive when DI is negative.
       if (di.value && di.se) m.se = 2 * std::fabs(*di.value) * *di.se;
       return m;
     }},
    {"n0", "N0, rounds",
     [](const Json& t) {
       const Measured di = Di(t);
       Measured m{NumberAt(t, "performance", "n0"), std::nullopt};
       // N0 goes with DI^-2, so its relative error is twice that of DI: a DI of 5 with an error of
       // 0.1 gives an N0 of 40000 with an error of 1600. A DI of 0 would divide by zero, so the
       // error then stays empty.
       if (m.value && di.value && di.se && *di.value != 0) m.se = *m.value * 2 * *di.se / std::fabs(*di.value);
       return m;
     }},
    {"ror", "risk of ruin of the bank",
     [](const Json& t) { return Measured{NumberAt(t, "performance", "riskOfRuin"), std::nullopt}; }},
};

// The null keeps a missing figure's place in the array, so that entry i still belongs to file i.
Json Value(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// The inputs of a twin by name, flat: the run's own keys, the settings' fields, the ini variables,
// the tables and the counting system.
Json FlatInputs(const Json& twin) {
  // The object keeps insertion order, so the order of these assignments is the order in which
  // differing inputs are reported.
  Json flat;
  for (const char* key : {"program", "generator", "seed", "shards"}) flat[key] = Member(twin, key);
  flat["rulesLine"] = RulesLineOfTwin(twin);
  const Json& inputs = Member(twin, "inputs");
  for (const auto& [name, value] : Member(inputs, "settings").items()) flat[name] = value;
  // The prefix keeps a variable from overwriting a settings field of the same name.
  for (const auto& [name, value] : Member(inputs, "iniVariables").items()) flat["variable " + name] = value;
  flat["playing tables"] = Member(Member(inputs, "tables"), "name");
  flat["playing tables SHA-256"] = Member(Member(inputs, "tables"), "sha256");
  flat["counting system"] = Member(inputs, "countingSystem");
  return flat;
}

// Strings appear without their JSON quotes; numbers, booleans and nested values appear as compact
// JSON.
std::string Shown(const Json& v) {
  if (v.is_null()) return "(none)";
  return v.is_string() ? v.get<std::string>() : v.dump();
}

std::string Formatted(const Json& v, const char* format) {
  if (!v.is_number()) return "n/a";
  char text[48];
  std::snprintf(text, sizeof text, format, v.get<double>());
  return text;
}

// One format serves a row's values, differences and errors alike; z has its own in ComparisonText.
const char* FormatOf(const std::string& name) {
  if (name == "rounds" || name == "n0") return "%.0f";
  if (name == "win_per_round") return "%.5f";
  if (name == "ror") return "%.4f";
  return "%.3f";
}

// Aligns to the right. A text that already fills the width is returned whole, so a long number
// widens its row rather than losing digits.
std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

// files[i] must name twins[i]. The inputs are compared over the union of all twins' keys, so one
// that only a later twin has is still looked at.
Json CompareTwins(const std::vector<Json>& twins, const std::vector<std::string>& files) {
  std::vector<Json> inputs;
  std::vector<std::string> keys;  // in the order first met
  std::set<std::string> seen;
  for (const Json& t : twins) {
    inputs.push_back(FlatInputs(t));
    for (const auto& [key, value] : inputs.back().items())
      if (seen.insert(key).second) keys.push_back(key);
  }
  Json differ = Json::array();
  for (const std::string& key : keys) {
    Json values = Json::array();
    bool same = true;
    for (const Json& in : inputs) {
      values.push_back(Member(in, key.c_str()));
      // Comparing with the first value is enough: if every value equals it, they are all the same.
      same = same && values.back() == values.front();
    }
    if (!same) differ.push_back({{"input", key}, {"values", values}});
  }
  Json figures = Json::array();
  for (const FigureDef& def : kFigures) {
    std::vector<Measured> m;
    for (const Json& t : twins) m.push_back(def.of(t));
    Json f = {{"figure", def.name}, {"label", def.label}, {"values", Json::array()}, {"se", Json::array()},
              {"differences", Json::array()}};
    for (const Measured& x : m) {
      f["values"].push_back(Value(x.value));
      f["se"].push_back(Value(x.se));
    }
    // The first twin has no entry of its own, so differences[0] belongs to files[1].
    for (std::size_t i = 1; i < m.size(); ++i) {
      // Every key is present from the start, and stays null or false where a figure or an error is
      // missing, so ComparisonText can read them all without testing.
      Json d = {{"file", files[i]}, {"difference", nullptr}, {"se", nullptr}, {"z", nullptr}, {"beyondThreeSe", false}};
      if (m[i].value && m[0].value) {
        d["difference"] = *m[i].value - *m[0].value;
        if (m[i].se && m[0].se) {
          // Errors of 0.3 and 0.4 combine to 0.5; a difference of 2 then has a z of 4 and is
          // marked.
          const double se = std::sqrt(*m[i].se * *m[i].se + *m[0].se * *m[0].se);
          d["se"] = se;
          // Two errors of 0 leave nothing to divide by, so z stays null and the difference
          // unmarked.
          if (se > 0) {
            const double z = (*m[i].value - *m[0].value) / se;
            d["z"] = z;
            d["beyondThreeSe"] = std::fabs(z) > 3;
          }
        }
      }
      f["differences"].push_back(d);
    }
    figures.push_back(f);
  }
  return {{"files", files}, {"inputsThatDiffer", differ}, {"figures", figures}};
}

// Expects the shape CompareTwins builds: each list of values has one entry for each file, and
// beyondThreeSe is a boolean.
std::string ComparisonText(const Json& c) {
  const std::size_t n = c["files"].size();
  std::string text;
  for (std::size_t i = 0; i < n; ++i)
    text += std::string(1, char('A' + (i < 26 ? i : 25))) + ": " + c["files"][i].get<std::string>() + "\n";
  text += "\nINPUTS THAT DIFFER\n";
  if (c["inputsThatDiffer"].empty()) text += "  none\n";
  for (const Json& d : c["inputsThatDiffer"]) {
    // On one line when it is short, else a line a run.
    std::string line = "  " + d["input"].get<std::string>() + ":";
    // Both layouts are built side by side, because the length of the single line is known only
    // after the last value.
    std::string lines = line + "\n";
    for (std::size_t i = 0; i < n; ++i) {
      const std::string value = std::string(1, char('A' + (i < 26 ? i : 25))) + " " + Shown(d["values"][i]);
      line += std::string(i ? ";" : "") + " " + value;
      lines += "    " + value + "\n";
    }
    text += line.size() <= 100 ? line + "\n" : lines;
  }
  text += "\nFIGURES (difference from A, its standard error and z; * beyond three standard errors)\n";
  // The widths here (32 for the label, 12 a value, then 12, 10 and 8) must match those of the rows
  // below. The two spaces after z stand over the mark.
  std::string header = Padded("", 32);
  for (std::size_t i = 0; i < n; ++i) header += Padded(std::string(1, char('A' + (i < 26 ? i : 25))), 12);
  for (std::size_t i = 1; i < n; ++i) {
    const std::string l(1, char('A' + (i < 26 ? i : 25)));
    header += Padded(l + "-A", 12) + Padded("SE", 10) + Padded("z", 8) + "  ";
  }
  while (header.back() == ' ') header.pop_back();
  text += header + "\n";
  for (const Json& f : c["figures"]) {
    const std::string name = f["figure"].get<std::string>();
    const char* format = FormatOf(name);
    std::string line = "  " + f["label"].get<std::string>();
    // A label that fills the column still gets one space; the test also keeps the unsigned
    // subtraction from wrapping around.
    line += std::string(line.size() < 32 ? 32 - line.size() : 1, ' ');
    for (const Json& v : f["values"]) line += Padded(Formatted(v, format), 12);
    for (const Json& d : f["differences"]) {
      line += Padded(Formatted(d["difference"], format), 12) + Padded(Formatted(d["se"], format), 10) +
              Padded(Formatted(d["z"], "%.2f"), 8) + (d["beyondThreeSe"].get<bool>() ? " *" : "  ");
    }
    while (line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

int CompareCommand(const std::vector<std::string>& args, const char*) {
  CLI::App app;
  SetUpCommandApp(app, "simulate compare", "Usage: simulate compare A.json B.json [C.json ...] [--json]");
  app.description("Compares runs from their JSON twins: the inputs in which they differ, then the main figures side by "
                  "side with each run's difference from the first, its standard error and z, marking those beyond "
                  "three standard errors.");
  app.footer(ExitStatusHelp());
  std::vector<std::string> files;
  bool json = false;
  // A name without dashes makes this a positional argument, and the empty group hides it from the
  // options in the help, where the usage line already shows the files.
  app.add_option("files", files, "the runs' NAME.nnn.json")->group("");
  app.add_flag("--json", json, "print the comparison as JSON");
  if (const int status = ParseCommandLine(app, args); status >= 0) return status;
  // --help and --version have returned by now, so they work without files.
  if (files.size() < 2)
    return BadCommandLine("simulate compare", "two twins or more are compared (A.json B.json), " +
                                                  std::to_string(files.size()) + " given");
  std::vector<Json> twins;
  try {
    // Twins of different schemas hold different keys: refused before anything is compared.
    for (const std::string& file : files) {
      bool ok = false;
      const std::string text = ReadWholeFile(file, ok);
      Json twin;
      if (!ok) return Fail("cannot read " + file);
      if (!ParseTwinJson(text, twin).empty()) return Fail(file + " is not JSON");
      const Json& schema = Member(twin, "schema");
      if (!schema.is_number()) {
        // LoadTwin is called here for its message; the command fails whatever it returns.
        std::string problem;
        LoadTwin(file, twin, problem);
        return Fail(problem);
      }
      if (!twins.empty() && schema != twins.front()["schema"])
        return Fail(file + " is a twin of schema " + Shown(schema) + " and " + files.front() + " of schema " +
                    Shown(twins.front()["schema"]) + ": twins of different schemas are not compared");
      twins.push_back(twin);
    }
    // Every failure above returns, so twins and files have the same length and order here.
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::string problem;
      if (!LoadTwin(files[i], twins[i], problem)) return Fail(problem);
    }
    const Json comparison = CompareTwins(twins, files);
    // Nothing goes to stdout before this point, so a failed comparison leaves no partial output
    // there.
    std::fputs(json ? (comparison.dump(2) + "\n").c_str() : ComparisonText(comparison).c_str(), stdout);
  } catch (const nlohmann::json::exception& e) {
    // A twin can be valid JSON and still hold a value of an unexpected type; the library's
    // exception then becomes an ordinary bad input.
    return Fail("a twin is damaged: " + std::string(e.what()));
  }
  return 0;
}
