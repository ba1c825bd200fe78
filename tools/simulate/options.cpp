// The command line of simulate: options, their checks and the help text.
#include "options.h"

#include <array>
#include <cctype>
#include <string>

namespace {

std::string Upper(std::string text) {
  for (char& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

bool IsBuildName(const std::string& name) {
  return name == "simcov" || name == "simcovr" || name == "simstd" || name == "simstdr";
}

// Splits "--name=value" into its two parts; a plain "--name" gives no value.
void SplitOption(const std::string& arg, std::string& name, std::optional<std::string>& value) {
  const auto eq = arg.find('=');
  if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
  } else {
    name = arg;
    value.reset();
  }
}

// Adds a variable, or gives a later value to one already named.
void SetVariable(std::vector<IniVariable>& variables, const IniVariable& v) {
  for (IniVariable& old : variables)
    if (old.name == v.name) {
      old.value = v.value;
      return;
    }
  variables.push_back(v);
}

}  // namespace

std::optional<bool> ParseTruth(const std::string& text) {
  const std::string upper = Upper(text);
  if (upper == "TRUE") return true;
  if (upper == "FALSE") return false;
  return std::nullopt;
}

std::string CheckVariableName(const std::string& name) {
  if (name.empty()) return "the variable has no name";
  if (name.size() > 9) return "the name " + name + " is longer than 9 characters (the engine would cut it)";
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return "the name " + name + " begins with a digit";
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_')
      return "the name " + name + " may hold only letters, digits and _";
  static const std::array<const char*, 9> reserved = {"IF",   "ELSE", "ENDIF", "NOT",    "AND",
                                                      "OR",   "TRUE", "FALSE", "SCRFILE"};
  for (const char* word : reserved)
    if (Upper(name) == word) return "the name " + name + " is a key word";
  return "";
}

std::optional<IniVariable> ParseSetting(const std::string& text, std::string& error) {
  const auto eq = text.find('=');
  if (eq == std::string::npos) {
    error = "--set " + text + ": expected NAME=TRUE or NAME=FALSE";
    return std::nullopt;
  }
  const std::string name = text.substr(0, eq);
  const std::string problem = CheckVariableName(name);
  if (!problem.empty()) {
    error = "--set " + text + ": " + problem;
    return std::nullopt;
  }
  const auto value = ParseTruth(text.substr(eq + 1));
  if (!value) {
    error = "--set " + text + ": the value must be TRUE or FALSE";
    return std::nullopt;
  }
  return IniVariable{Upper(name), *value};
}

std::optional<std::string> PostponeExtension(const std::string& text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  for (char ch : text)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return std::nullopt;
  return std::string(3 - text.size(), '0') + text;
}

std::string CheckResumeName(const std::string& name) {
  if (name.empty()) return "the name of the postponed simulation is empty";
  if (name.size() > 8) return "the name " + name + " is longer than 8 characters";
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-')
      return "the name " + name + " may hold only letters, digits, _ and -";
  return "";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options opt;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name;
    std::optional<std::string> inlineValue;
    SplitOption(arg, name, inlineValue);
    if (name == "--help" || name == "-h") {
      opt.help = true;
      return opt;
    }
    // Every other option takes a value, the --resume option two.
    auto takeValue = [&](std::string& out) {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string value;
    if (name == "--resume") {
      if (inlineValue || i + 2 >= args.size()) {
        error = "--resume needs the number and the name of the postponed simulation: --resume N NAME";
        return std::nullopt;
      }
      const std::string number = args[++i];
      const std::string simName = args[++i];
      const auto extension = PostponeExtension(number);
      if (!extension) {
        error = "--resume " + number + ": the number must be a whole number from 0 to 999";
        return std::nullopt;
      }
      const std::string problem = CheckResumeName(simName);
      if (!problem.empty()) {
        error = "--resume " + number + " " + simName + ": " + problem;
        return std::nullopt;
      }
      opt.resume = true;
      opt.resumeNumber = *extension;
      opt.resumeName = simName;
    } else if (!takeValue(value)) {
      return std::nullopt;
    } else if (IsFigureOption(name)) {
      if (!ParseFigureOption(name, value, opt.figures, error)) return std::nullopt;
    } else if (name == "--set") {
      const auto variable = ParseSetting(value, error);
      if (!variable) return std::nullopt;
      SetVariable(opt.variables, *variable);
    } else if (name == "--ini") {
      opt.iniFile = value;
    } else if (name == "--build") {
      if (!IsBuildName(value)) {
        error = "--build " + value + ": the program must be simcov, simcovr, simstd or simstdr";
        return std::nullopt;
      }
      opt.build = value;
      opt.buildGiven = true;
    } else if (name == "--reports") {
      opt.reportsDir = value;
    } else if (name == "--postpone") {
      opt.postponeDir = value;
    } else if (name == "--bin") {
      opt.binDir = value;
    } else {
      error = "unknown option " + name;
      return std::nullopt;
    }
    if ((name == "--reports" || name == "--postpone" || name == "--bin" || name == "--ini") && value.empty()) {
      error = name + " needs a value";
      return std::nullopt;
    }
  }

  if (opt.resume) {
    if (!positional.empty()) {
      error = "a resumed simulation takes no settings text, playing tables or counting systems";
      return std::nullopt;
    }
    if (!opt.variables.empty() || !opt.iniFile.empty()) {
      error = "--set and --ini have no effect on a resumed simulation: its variables come from the postponed file";
      return std::nullopt;
    }
    return opt;
  }
  if (positional.size() != 3) {
    error = positional.size() < 3
                ? "expected a settings text, a playing-tables file and a counting-systems file"
                : "too many arguments: expected a settings text, a playing-tables file and a counting-systems file";
    return std::nullopt;
  }
  opt.settingsText = positional[0];
  opt.tablesFile = positional[1];
  opt.countsFile = positional[2];
  return opt;
}

// The help text with the figure options' lines put in.
const char* HelpTextBody();
const char* HelpText() {
  static const std::string text = [] {
    std::string help = HelpTextBody();
    help.replace(help.find("%FIGURES%"), 9, FigureOptionsHelp());
    return help;
  }();
  return text.c_str();
}

const char* HelpTextBody() {
  return R"(Usage: simulate [options] SETTINGS TABLES COUNTS
       simulate [options] --resume N NAME

Runs one blackjack simulation with the engine and keeps its report.

A new simulation needs three files:
  SETTINGS   a settings text (one "name = value" a line), turned into the engine's
             settings record by mksettings
  TABLES     a playing-tables file (tables, assignments and IF blocks)
  COUNTS     a counting-systems file in the format of COUNTS.DAT
simulate prepares a fresh working directory with these inputs and an ini file, starts the
engine there, passes the terminal through (the live screens and keys work as usual) and
exits with the engine's status.

Options:
  --set NAME=TRUE|FALSE  sets a logical variable of the ini file, which the IF blocks of the
                         playing tables test (for example --set DAS=TRUE); may be repeated,
                         and a later value of the same name wins
  --ini FILE             takes the logical variables of an ini file; its SCRFILE line is
                         ignored (TABLES is used) and --set overrides its values
  --build PROGRAM        the engine program: simcov, simcovr, simstd or simstdr
                         (default simstd; a resumed simulation defaults to the program that
                         postponed it)
                           simstd   bets by the count, true count truncated
                           simstdr  bets by the count, true count rounded
                           simcov   cover betting (bets by the count and by the previous
                                    hand's result), true count truncated
                           simcovr  cover betting, true count rounded
  --reports DIR          the directory for the reports (default ./reports); created when missing
  --postpone DIR         the directory for postponed simulations (default: the reports
                         directory); created when missing
  --resume N NAME        resumes the postponed simulation number N (0 to 999) under the
                         report name NAME, from the postpone directory
  --bin DIR              the directory of the engine programs and mksettings
                         (default: the directory of simulate itself)
  -h, --help             shows this text

%FIGURES%
Results of a run (the report's JSON and CSV twins beside it):
  simulate summary FILE.json [figure options]   the PERFORMANCE block and optimal bets again
  simulate rerun FILE.json [--shoes N] [--seed S] [--reports DIR] [figure options]
  simulate plot FILE.json [--out DIR]            SVG/PNG plots and an HTML page (gnuplot)

Keys during a run (read once per shoe): R current results, V variables, L rules,
P postpone, ESC interrupt.

Exit status: the engine's status (0 for a normal end, a postponement or an interruption;
1 for an input or I/O error); 1 when simulate finds a missing or bad input before the engine
starts; 2 for a bad command line.
)";
}
