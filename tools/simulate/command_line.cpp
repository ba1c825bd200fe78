/*
 * Gives the commands one way to read their command line with CLI11 and to report faults.
 * SetUpCommandApp sets the name, help layout and flags, and has to run before ParseCommandLine,
 * which turns CLI11's exceptions into text and an exit status. Help and version go to stdout,
 * refusals to stderr. Refusals repeat the usage lines, which Usage cuts out of the help text by
 * relying on the blank line HelpFormatter puts after them.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>

#include "core/version.h"
#include "progress_file.h"

namespace {

// The first option name a CLI11 message mentions, or an empty text.
std::string OptionNamed(const std::string& message) {
  // Matches one or two dashes followed by a letter, so "--jobs: 1 required" gives "--jobs", while
  // a negative number such as -5 does not match.
  static const std::regex option("--?[A-Za-z][A-Za-z0-9-]*");
  std::smatch match;
  return std::regex_search(message, match, option) ? match.str() : "";
}

// Help in the order usage, description, options, footer; option values named by their type name
// alone.
class HelpFormatter : public CLI::Formatter {
 public:
  explicit HelpFormatter(std::string usage) : usage_(std::move(usage)) { column_width(26); }
  std::string make_usage(const CLI::App* app, std::string) const override {
    std::string text = usage_ + "\n";
    // The blank line before the description is also where Usage stops reading.
    if (!app->get_description().empty()) text += "\n" + app->get_description() + "\n";
    return text;
  }
  // Empty because make_usage has already placed the description; otherwise it would be printed
  // twice.
  std::string make_description(const CLI::App*) const override { return ""; }
  // Descriptions wrapped to fit a line of 96 characters beside the option column.
  std::string make_option_desc(const CLI::Option* opt) const override {
    const std::size_t width = 96 - get_column_width();
    std::string out, line;
    std::istringstream words(opt->get_description());
    std::string word;
    while (words >> word) {
      // With the option column at 26, 70 characters are left. A line of 60 takes a word of 9 and
      // its space, but not one of 10. A longer word than the width stays whole on its own line.
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        out += line + "\n";
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
  }
  std::string make_option_opts(const CLI::Option* opt) const override {
    // An option that takes no value shows no type name.
    return opt->get_type_name().empty() || opt->get_expected_max() == 0 ? "" : " " + opt->get_type_name();
  }

 private:
  std::string usage_;
};

std::string Usage(const CLI::App& app) {
  const std::string help = app.help();
  std::string usage;
  std::size_t pos = 0;
  // The usage lines: up to the first empty line.
  while (pos < help.size()) {
    const std::size_t end = help.find('\n', pos);
    const std::string line = help.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (line.empty()) break;
    usage += (usage.empty() ? "" : "\n") + line;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return usage;
}

int Refuse(const CLI::App& app, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s\nTry '%s --help'.\n", app.get_name().c_str(), message.c_str(),
               Usage(app).c_str(), app.get_name().c_str());
  return exit_status::kBadCommandLine;
}

}  // namespace

const char* ExitStatusHelp() {
  // The numbers are typed out here and not taken from exit_status, so the two have to be changed
  // together.
  return "Exit status:\n"
         "  0  a report was written (or the command did what it was asked)\n"
         "  1  bad input or an I/O error (nothing was started or written)\n"
         "  2  a bad command line\n"
         "  3  the simulation was postponed\n"
         "  4  the simulation was ended by the user without a report\n"
         "  5  the simulation was ended early by the user or a signal, with a report of what was played\n"
         "  128+N  the engine was killed by signal N (reported on stderr)\n";
}

std::string HelpOf(const CLI::App& app) {
  std::string text = app.help();
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

void SetUpCommandApp(CLI::App& app, const std::string& command, const std::string& usage) {
  app.name(command);
  app.formatter(std::make_shared<HelpFormatter>(usage));
  app.set_help_flag("-h,--help", "shows this text");
  // "simulate sweep" prints its version as "simulate"; a command without a space keeps its whole
  // name.
  app.set_version_flag("--version", command.substr(0, command.find(' ')) + " " + kProjectVersion,
                       "prints the version");
  app.allow_windows_style_options(false);
  app.positionals_at_end(false);
}

int ParseCommandLine(CLI::App& app, const std::vector<std::string>& args) {
  // CLI11 takes a vector of arguments from its back, so the first one has to stand last.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // The handlers go from the special exceptions to ParseError, their base, which would catch them
  // all if it came first.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForVersion& version) {
    std::printf("%s\n", version.what());
    return exit_status::kReport;
  } catch (const CLI::CallForHelp&) {
    std::fputs(HelpOf(app).c_str(), stdout);
    return exit_status::kReport;
  } catch (const CLI::ExtrasError&) {
    const std::vector<std::string> extras = app.remaining();
    const std::string first = extras.empty() ? "" : extras.front();
    // A lone "-" is reported as an argument, not as an option.
    if (!first.empty() && first[0] == '-' && first != "-") return Refuse(app, "unknown option " + first);
    return Refuse(app, "unexpected argument " + first);
  } catch (const CLI::ArgumentMismatch& e) {
    const std::string name = OptionNamed(e.what());
    const CLI::Option* option = name.empty() ? nullptr : app.get_option_no_throw(name);
    if (option == nullptr) return Refuse(app, e.what());
    // More values than the option takes: it was given again (CLI11 gathers every occurrence).
    const int perUse = std::max(1, option->get_expected_max());
    if (option->get_expected_max() >= 1 && option->count() > std::size_t(perUse)) {
      // Rounded up: three values of an option that takes one are 3 uses, and five values at two
      // per use are 3 as well.
      const std::size_t uses = (option->count() + std::size_t(perUse) - 1) / std::size_t(perUse);
      return Refuse(app, name + " given " + (uses == 2 ? std::string("twice") : std::to_string(uses) + " times"));
    }
    // Past the check for repeats, the mismatch is reported as missing values.
    if (option->get_expected_min() > 1) return Refuse(app, name + " needs " + option->get_type_name());
    return Refuse(app, name + " needs a value");
  } catch (const CLI::ParseError& e) {
    // An unknown option is the fault to name, even when CLI11 stopped at another (a missing
    // positional that the unknown option took the place of).
    for (const std::string& word : app.remaining())
      if (word.size() > 1 && word[0] == '-') return Refuse(app, "unknown option " + word);
    return Refuse(app, e.what());
  }
  // No exit status is negative, so -1 tells the caller to go on.
  return -1;
}

// For faults found apart from CLI11's parsing, such as options that do not go together; without an
// app it can only point to --help.
int BadCommandLine(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", command.c_str(), message.c_str(), command.c_str());
  return exit_status::kBadCommandLine;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "simulate: %s\n", message.c_str());
  // The message also goes to NoteRunMessage, so a failure reported by other means would miss that
  // step.
  NoteRunMessage(message);
  return exit_status::kBadInput;
}
