// The command line of simulate: options, their checks and the help text.
#include "options.h"

#include <array>
#include <cctype>

#include "command_line.h"
#include "common/text.h"
#include "figure_options.h"
#include "shard_options.h"

namespace {

// The run options declared in files of their own, in the order of the help text: each group's
// add declares them on the app, and its check (if any) refuses a bad combination after parsing.
struct RunOptionGroup {
  // Called by DeclareOptions after the options of this file, so the groups come last among the
  // declarations.
  void (*add)(CLI::App&, Options&);
  // Returns an empty text when the combination is acceptable, else the message for the user. A
  // null pointer means that the group has nothing to check.
  std::string (*check)(const Options&);
};

// The order matters twice: it is the order of declaration, and the first group whose check finds a
// problem supplies the only message shown.
constexpr RunOptionGroup kRunOptionGroups[] = {
    {AddFigureOptions, CheckFigureOptions},      // figure_options.cpp
    {AddShardOptions, CheckShardOptions},        // shard_options.cpp
};

bool IsBuildName(const std::string& name) {
  return name == "simcov" || name == "simcovr" || name == "simstd" || name == "simstdr";
}

// Adds a variable, or gives a later value to one already named.
void SetVariable(std::vector<IniVariable>& variables, const IniVariable& v) {
  // Names are compared exactly, which works because ParseVariable has put them in upper case.
  // After das=TRUE and DAS=FALSE there is one entry, DAS, holding false, still at the place of the
  // first.
  for (IniVariable& old : variables)
    if (old.name == v.name) {
      old.value = v.value;
      return;
    }
  variables.push_back(v);
}

// The raw values of the options, before they are checked and turned into Options.
struct RawOptions {
  // The vector resume is either empty or holds exactly two words, the number and then the name.
  std::vector<std::string> positional, variables, sets, settings, resume;
  // Optional, so that an option that was not given differs from one given with an empty value,
  // which still becomes an override.
  std::optional<std::string> seed, shoes, name;
};

// An option given once or more, each time with one value.
CLI::Option* AddRepeatable(CLI::App& app, const std::string& name, std::vector<std::string>& values,
                           const std::string& help, const std::string& typeName) {
  // One value per occurrence, with no extra ones, keeps the option from swallowing the words after
  // it: in "--variable DAS=TRUE my.set", my.set stays a positional argument. TakeAll then gathers
  // the values of all occurrences.
  return app.add_option(name, values, help)
      ->type_name(typeName)
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// The values of --variable and of its older spelling --set in the order given, each with the
// spelling it was given under, for the messages.
std::vector<std::pair<std::string, std::string>> VariablesInOrder(const CLI::App& app, const RawOptions& raw) {
  const CLI::Option* variable = app.get_option("--variable");
  const CLI::Option* set = app.get_option("--set");
  std::vector<std::pair<std::string, std::string>> given;
  std::size_t v = 0, s = 0;
  // The parser keeps each option's values in a vector of its own, which loses the order between
  // the two spellings. Walking the parse order restores it: "--variable A=TRUE --set B=TRUE
  // --variable A=FALSE" gives A, B, A, with v ending at 2 and s at 1. The later value of a name
  // can therefore win across both spellings.
  for (const CLI::Option* option : app.parse_order()) {
    if (option == variable && v < raw.variables.size()) given.push_back({"--variable", raw.variables[v++]});
    if (option == set && s < raw.sets.size()) given.push_back({"--set", raw.sets[s++]});
  }
  return given;
}

const char* kDescription =
    "Runs one blackjack simulation with the engine and keeps its report.\n"
    "\n"
    "A new simulation needs three files:\n"
    "  SETTINGS   a settings text (one \"name = value\" a line; - reads it from standard input),\n"
    "             turned into the engine's settings record by mksettings\n"
    "  TABLES     a playing-tables file (tables, assignments and IF blocks)\n"
    "  COUNTS     a counting-systems file in the format of COUNTS.DAT\n"
    "simulate checks the settings against every limit of the engine (FILE:LINE: name = value:\n"
    "must be ...), prepares a fresh working directory with these inputs and an ini file, starts\n"
    "the engine there and passes the terminal through (the live screens and keys work as usual).\n"
    "The logical variables the playing tables test (H17, DAS, SURRENDER, ...) are set from the\n"
    "settings' rules, and DECKS1 to DECKS19 from its decks, unless --variable or --ini gives\n"
    "them; a given value that contradicts the settings is kept, with a warning.\n";

std::string Footer() {
  std::string text =
      "The programs of --build:\n"
      "  simstd   bets by the count, true count truncated\n"
      "  simstdr  bets by the count, true count rounded\n"
      "  simcov   cover betting (bets by the count and by the previous hand's result), true\n"
      "           count truncated\n"
      "  simcovr  cover betting, true count rounded\n"
      "\n"
      "Keys during a run (read once per shoe): R current results, V variables, L rules,\n"
      "P postpone (then a number from 0 to 999), ESC interrupt.\n";
  text += "\nCommands (simulate COMMAND --help for each):\n";
  for (const Subcommand& s : Subcommands()) {
    std::string name = "  " + s.name;
    // Pads the name to a column of 12, or adds one space when it is already that wide: "  merge"
    // grows from 7 to 12 characters, while a ten-letter command, 12 with its indent, becomes 13.
    name.resize(name.size() < 12 ? 12 : name.size() + 1, ' ');
    text += name + s.summary + "\n";
  }
  return text + "\n" + ExitStatusHelp();
}

// The usage line of simulate, or of simulate-mpi, which takes the same options for --shards K.
std::string UsageOf(const std::string& program) {
  if (program != "simulate") return "Usage: mpirun -np P " + program + " --shards K [options] SETTINGS TABLES COUNTS";
  return "Usage: simulate [options] SETTINGS TABLES COUNTS\n"
         "       simulate [options] --resume N NAME\n"
         "       simulate [options] --resume-shards DIR\n"
         "       simulate COMMAND [options] ...";
}

// Binds each option to a field of opt or raw by reference, so both must outlive the parsing of
// app. Values that need a check or a conversion across options go to raw and reach opt only
// through CheckOptions.
void DeclareOptions(CLI::App& app, Options& opt, RawOptions& raw, const std::string& program = "simulate") {
  SetUpCommandApp(app, program, UsageOf(program));
  app.description(kDescription);
  app.footer(Footer());
  // Accepts any practical number of words, none included, since a resumed run takes no inputs.
  // CheckOptions counts them later and can then say which files were expected. The empty group
  // hides the entry from the help, where the usage line already names the inputs.
  app.add_option("inputs", raw.positional)->expected(0, 1 << 20)->group("");
  AddRepeatable(app, "--variable", raw.variables,
                "sets a logical variable of the ini file, which the IF blocks of the playing tables "
                "test (for example --variable DAS=TRUE); may be repeated, and a later value of the "
                "same name wins",
                "NAME=TRUE|FALSE");
  AddRepeatable(app, "--set", raw.sets, "the older spelling of --variable, still taken", "NAME=TRUE|FALSE");
  app.add_option("--ini", opt.iniFile,
                 "takes the logical variables of an ini file; its SCRFILE line is ignored (TABLES is "
                 "used) and --variable overrides its values")
      ->type_name("FILE");
  AddRepeatable(app, "--setting", raw.settings,
                "changes one field of the settings text, in its syntax (--setting decks=8, "
                "--setting \"betsByCount=-90..1: 1, 2..90: 4\"); may be repeated",
                "NAME=VALUE");
  app.add_option("--seed", raw.seed, "the random seed, as --setting randomSeed=N")->type_name("N");
  app.add_option("--shoes", raw.shoes, "the shoes of a session, as --setting maxShoes=N (0: no limit)")
      ->type_name("N");
  app.add_option("--name", raw.name, "the report's name, as --setting reportName=NAME")->type_name("NAME");
  app.add_option("--build", opt.build,
                 "the engine program: simcov, simcovr, simstd or simstdr (default simstd; a resumed "
                 "simulation defaults to the program that postponed it)")
      ->type_name("PROGRAM");
  app.add_option("--reports", opt.reportsDir,
                 "the directory for the reports (default ./reports); created when missing")
      ->type_name("DIR");
  app.add_option("--postpone", opt.postponeDir,
                 "the directory for postponed simulations (default: the reports directory); created "
                 "when missing. SIGUSR1 postpones a plain run there at any time, into the first free "
                 "POSTPONE.nnn (a resumed run into its own)")
      ->type_name("DIR");
  // Takes exactly two words, so whatever follows N and NAME is parsed as usual.
  app.add_option("--resume", raw.resume,
                 "resumes the postponed simulation number N (0 to 999) under the report name NAME, "
                 "from the postpone directory")
      ->type_name("N NAME")
      ->expected(2)
      ->allow_extra_args(false);
  app.add_flag("--unverified", opt.unverified,
               "with --resume: resumes a postponed file whose digest file is missing, unchecked");
  app.add_option("--bin", opt.binDir,
                 "the directory of the engine programs and mksettings (default: the directory of "
                 "simulate itself)")
      ->type_name("DIR");
  // Other programs do not have this option, so code that looks it up must allow for its absence.
  if (program == "simulate")
    app.add_option("--progress-file", opt.progressFile,
                   "replaces FILE at least once a second with one JSON object of the run's progress "
                   "(rounds, shoes, rate, time left, advantage so far) and, when simulate ends, its end: "
                   "state, status, message and the paths of the report and its twins (see README)")
        ->type_name("FILE");
  for (const RunOptionGroup& group : kRunOptionGroups) group.add(app, opt);
}

// Turns the raw values into Options; an empty text when all is well, else what is wrong.
std::string CheckOptions(const CLI::App& app, RawOptions& raw, Options& opt) {
  // The lookup that does not throw comes first because --progress-file is not declared for every
  // program, and count would throw for an unknown option. The count then limits the check to
  // options the user gave, so a directory left at an empty default is not refused.
  for (const char* name : {"--reports", "--postpone", "--bin", "--ini", "--progress-file"})
    if (app.get_option_no_throw(name) != nullptr && app.count(name) > 0 &&
        app.get_option(name)->as<std::string>().empty())
      return std::string(name) + " needs a value";
  if (app.count("--build") > 0) {
    if (!IsBuildName(opt.build))
      return "--build " + opt.build + ": the program must be simcov, simcovr, simstd or simstdr";
    // Records that the user chose the program, which the value alone cannot show: simstd may be
    // given or be the default.
    opt.buildGiven = true;
  }
  const std::vector<std::pair<std::string, std::string>> variables = VariablesInOrder(app, raw);
  // The values are applied in the order given, and the first bad one ends the check with the
  // spelling it was given under.
  for (const auto& [option, text] : variables) {
    std::string error;
    const auto variable = ParseVariable(option, text, error);
    if (!variable) return error;
    SetVariable(opt.variables, *variable);
  }
  for (const std::string& text : raw.settings) {
    if (text.find('=') == std::string::npos) return "--setting " + text + ": expected NAME=VALUE";
    // An override stands for one line of the settings text; a line break inside it would begin
    // another.
    if (text.find('\n') != std::string::npos || text.find('\r') != std::string::npos)
      return "--setting " + text + ": the value must be one line";
    opt.settingOverrides.push_back(text);
  }
  // Points at the raw values, paired with the settings field that each stands for, so the three
  // options share one path with --setting.
  const std::pair<const std::optional<std::string>*, const char*> shorthands[] = {
      {&raw.seed, "randomSeed"}, {&raw.shoes, "maxShoes"}, {&raw.name, "reportName"}};
  for (const auto& [value, field] : shorthands) {
    if (!*value) continue;
    if ((*value)->find('\n') != std::string::npos) return std::string(field) + ": the value must be one line";
    // These follow the --setting values whatever their order on the command line: "--shoes 100
    // --setting maxShoes=5" yields maxShoes=5 and then maxShoes=100.
    opt.settingOverrides.push_back(std::string(field) + "=" + **value);
  }
  if (!raw.resume.empty()) {
    const std::string& number = raw.resume[0];
    const std::string& simName = raw.resume[1];
    const auto extension = PostponeExtension(number);
    if (!extension) return "--resume " + number + ": the number must be a whole number from 0 to 999";
    const std::string problem = CheckResumeName(simName);
    if (!problem.empty()) return "--resume " + number + " " + simName + ": " + problem;
    opt.resume = true;
    // Kept as the three-digit text rather than a number: 7 is stored as 007.
    opt.resumeNumber = *extension;
    opt.resumeName = simName;
  }
  if (opt.unverified && !opt.resume) return "--unverified is an option of --resume";
  // The groups are checked once the build, variables, overrides and resume fields are set. The
  // three input paths are filled in later, so a check must not rely on them.
  for (const RunOptionGroup& group : kRunOptionGroups)
    if (group.check != nullptr) {
      const std::string problem = group.check(opt);
      if (!problem.empty()) return problem;
    }
  // Both kinds of resumption take their inputs from what was saved, so options that would change
  // them are refused instead of being silently ignored.
  if (opt.resume || !opt.resumeShards.empty()) {
    if (!raw.positional.empty()) return "a resumed simulation takes no settings text, playing tables or counting systems";
    // Said with the spelling the user gave first.
    if (!opt.variables.empty() || !opt.iniFile.empty())
      return (variables.empty() ? std::string("--set") : variables.front().first) +
             " and --ini have no effect on a resumed simulation: its variables come from the postponed file";
    // This also catches the shorthands, since they were turned into overrides above.
    if (!opt.settingOverrides.empty())
      return "--setting, --seed, --shoes and --name have no effect on a resumed simulation: its settings come from "
             "the postponed file";
    // Returning here leaves the three input paths of opt unset, so callers must look at the resume
    // fields before using them.
    return "";
  }
  if (raw.positional.size() != 3)
    return raw.positional.size() < 3
               ? "expected a settings text, a playing-tables file and a counting-systems file"
               : "too many arguments: expected a settings text, a playing-tables file and a counting-systems file";
  opt.settingsText = raw.positional[0];
  opt.tablesFile = raw.positional[1];
  opt.countsFile = raw.positional[2];
  return "";
}

}  // namespace

// Ignores case but trims nothing, so a value with a space around it is refused. The result has
// three cases: an optional holding false is a valid answer, and only nullopt means that the text
// was neither word.
std::optional<bool> ParseTruth(const std::string& text) {
  const std::string upper = Upper(text);
  if (upper == "TRUE") return true;
  if (upper == "FALSE") return false;
  return std::nullopt;
}

std::string CheckVariableName(const std::string& name) {
  // Has to come first, because the digit test below reads name[0].
  if (name.empty()) return "the variable has no name";
  if (name.size() > 9) return "the name " + name + " is longer than 9 characters (the engine would cut it)";
  // The cast is needed because isdigit is undefined for a negative char, which a byte above 127
  // can be.
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return "the name " + name + " begins with a digit";
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_')
      return "the name " + name + " may hold only letters, digits and _";
  static const std::array<const char*, 9> reserved = {"IF",   "ELSE", "ENDIF", "NOT",    "AND",
                                                      "OR",   "TRUE", "FALSE", "SCRFILE"};
  // Compared in upper case, so "endif" is refused just like ENDIF.
  for (const char* word : reserved)
    if (Upper(name) == word) return "the name " + name + " is a key word";
  return "";
}

// Splits at the first equals sign and fills error only on failure. For "das=true" it returns DAS
// with true. "A=B=TRUE" is refused because its value is B=TRUE, and "DAS = TRUE" because the space
// belongs to the name.
std::optional<IniVariable> ParseVariable(const std::string& option, const std::string& text, std::string& error) {
  const auto eq = text.find('=');
  if (eq == std::string::npos) {
    error = option + " " + text + ": expected NAME=TRUE or NAME=FALSE";
    return std::nullopt;
  }
  const std::string name = text.substr(0, eq);
  const std::string problem = CheckVariableName(name);
  if (!problem.empty()) {
    error = option + " " + text + ": " + problem;
    return std::nullopt;
  }
  const auto value = ParseTruth(text.substr(eq + 1));
  // Tests whether a value was recognised, not whether it is true; NAME=FALSE passes.
  if (!value) {
    error = option + " " + text + ": the value must be TRUE or FALSE";
    return std::nullopt;
  }
  // The upper-case name is the key by which SetVariable finds repeated values.
  return IniVariable{Upper(name), *value};
}

// Takes one to three digits and pads them with zeros on the left: "7" has 3 - 1 = 2 zeros put
// before it and becomes "007", the same as "007" itself. "1000", "-1" and an empty text give
// nullopt.
std::optional<std::string> PostponeExtension(const std::string& text) {
  // The limit of three also keeps the unsigned subtraction below from wrapping round.
  if (text.empty() || text.size() > 3) return std::nullopt;
  for (char ch : text)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return std::nullopt;
  return std::string(3 - text.size(), '0') + text;
}

// Unlike the name of a variable, this one may begin with a digit and contain a hyphen, but it has
// at most 8 characters.
std::string CheckResumeName(const std::string& name) {
  if (name.empty()) return "the name of the postponed simulation is empty";
  if (name.size() > 8) return "the name " + name + " is longer than 8 characters";
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-')
      return "the name " + name + " may hold only letters, digits, _ and -";
  return "";
}

// Returns -1 when the run should go on, otherwise the status to exit with. In the latter case opt
// may be only partly filled and must not be used to start a run.
int ParseRunOptions(const std::vector<std::string>& args, Options& opt, const std::string& program) {
  CLI::App app;
  RawOptions raw;
  DeclareOptions(app, opt, raw, program);
  const int status = ParseCommandLine(app, args);
  if (status >= 0) {
    // Parsing that stops with the success status has shown the help; this lets the caller tell
    // that from a finished run.
    opt.help = status == exit_status::kReport;
    return status;
  }
  // Runs only after a successful parse, as it reads both the values in raw and the order kept by
  // app.
  const std::string problem = CheckOptions(app, raw, opt);
  if (!problem.empty()) return BadCommandLine(program, problem);
  return -1;
}

// Declares the options on throwaway objects, just to have the parser format them. It uses the
// default program name, so the text is that of simulate, --progress-file included.
std::string HelpText() {
  CLI::App app;
  Options opt;
  RawOptions raw;
  DeclareOptions(app, opt, raw);
  return HelpOf(app);
}
