// The settings reference (docs/settings.md), the commented template and --explain agree with each
// other and with the fields mksettings reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs the built mksettings as a child process in a scratch directory and compares its output and
// exit status with docs/settings.md from the source tree. Regular expressions reduce the texts to
// sets of names, so order and repetition do not count, except where the whole reference is
// compared character by character. Names found in the documentation are then fed back to the
// program as settings texts to prove it knows them.
const std::string kMksettings = std::string(SIM_BIN_DIR) + "/mksettings";

// Collects capture group 1 of every match, so the pattern needs at least one group. Matches do not
// overlap: a newline used up at the end of one match cannot begin the next. The patterns used here
// start with a newline, so a name on the very first line is not found.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1].str());
  return names;
}

class SettingsReferenceTest : public ::testing::Test {
 protected:
  // mksettings IN rec on a text; its status.
  int Make(const std::string& text) {
    std::ofstream(root_ / "in.txt") << text;
    return RunProgram(kMksettings, {"in.txt", "rec"}, root_.string()).status;
  }
  ScratchDir scratch_{"settings_reference_test"};
  const fs::path root_ = scratch_.path();
};

TEST_F(SettingsReferenceTest, TheReferenceAndTheTemplateListTheSameFields) {
  const std::string reference = FileText(fs::path(SIM_SOURCE_DIR) / "docs" / "settings.md");
  const ProgramResult templ = RunProgram(kMksettings, {"--template"}, root_.string());
  ASSERT_EQ(templ.status, 0);
  const std::set<std::string> documented = Matches(reference, std::regex("\n## `([A-Za-z.]+)`\n"));
  const std::set<std::string> commented = Matches(templ.output, std::regex("\n# ([A-Za-z.]+): "));
  const std::set<std::string> lines = Matches(templ.output, std::regex("\n([A-Za-z.]+) ="));
  EXPECT_FALSE(documented.empty());
  EXPECT_EQ(documented, commented);
  // Every line of the template has its comment; the fields without a line are the alternatives
  // to blackjackPayHalves, shufflePoint and ruleBits, shown as examples.
  std::set<std::string> withExample = lines;
  withExample.insert({"blackjackPays", "penetration", "rules"});
  EXPECT_EQ(withExample, commented);
  EXPECT_NE(templ.output.find("\n#   blackjackPays = 6:5\n"), std::string::npos);
  EXPECT_NE(templ.output.find("\n#   penetration = 75 %\n"), std::string::npos);
  // The template is still a settings text of the defaults, and each documented name is a field
  // mksettings reads.
  EXPECT_EQ(Make(templ.output), 0);
  for (const std::string& name : documented) {
    const std::string probe = name == "blackjackPays" ? "blackjackPays = 3:2\n" : name + " = \n";
    // penetration and rules refuse an empty value, but as a value, not as an unknown name.
    std::ofstream(root_ / "in.txt") << probe;
    const ProgramResult r = RunProgram(kMksettings, {"in.txt", "rec"}, root_.string());
    EXPECT_EQ(r.output.find("unknown setting"), std::string::npos) << name << ": " << r.output;
  }
}

TEST_F(SettingsReferenceTest, TheReferenceIsTheOneMksettingsWrites) {
  const ProgramResult written = RunProgram(kMksettings, {"--reference"}, root_.string());
  ASSERT_EQ(written.status, 0);
  EXPECT_EQ(written.output, FileText(fs::path(SIM_SOURCE_DIR) / "docs" / "settings.md"))
      << "docs/settings.md is out of date: write it again with mksettings --reference";
}

TEST_F(SettingsReferenceTest, EveryFlagIsDocumentedOneByOneAndAccepted) {
  const std::string reference = FileText(fs::path(SIM_SOURCE_DIR) / "docs" / "settings.md");
  for (const char* field : {"ruleBits", "reportOptions", "deckOptions"}) {
    const auto at = reference.find(std::string("\n## `") + field + "`");
    ASSERT_NE(at, std::string::npos) << field;
    // The entry runs from its heading to the next one; searching from at + 1 avoids finding the
    // same heading again. For the last entry find returns npos, and substr then stops at the end
    // of the text.
    const std::string entry = reference.substr(at, reference.find("\n## ", at + 1) - at);
    const std::set<std::string> flags = Matches(entry, std::regex("\n\\| `([A-Za-z0-9]+)` \\|"));
    EXPECT_FALSE(flags.empty()) << field;
    // Each flag is tried alone, so a refusal points to that one name.
    for (const std::string& flag : flags) EXPECT_EQ(Make(std::string(field) + " = " + flag + "\n"), 0) << flag;
  }
  // The sixteen rule flags the record has, each with its own row.
  const auto at = reference.find("\n## `ruleBits`");
  const std::string entry = reference.substr(at, reference.find("\n## ", at + 1) - at);
  EXPECT_EQ(Matches(entry, std::regex("\n\\| `([A-Za-z0-9]+)` \\|")).size(), 16u);
}

TEST_F(SettingsReferenceTest, ExplainPrintsOneEntry) {
  const ProgramResult decks = RunProgram(kMksettings, {"--explain", "decks"}, root_.string());
  EXPECT_EQ(decks.status, 0);
  // rfind with position 0 can match only at the start, so this tests that the output begins with
  // the field name on its own line.
  EXPECT_EQ(decks.output.rfind("decks\n", 0), 0u) << decks.output;
  EXPECT_NE(decks.output.find("  default: 6\n"), std::string::npos) << decks.output;
  EXPECT_NE(decks.output.find("  range:   1 to 19 standard decks"), std::string::npos) << decks.output;
  EXPECT_NE(decks.output.find("  engine:  decks\n"), std::string::npos) << decks.output;
  const ProgramResult seed = RunProgram(kMksettings, {"--explain", "randomSeed"}, root_.string());
  EXPECT_NE(seed.output.find("  default: 12345\n"), std::string::npos) << seed.output;
  // "deck" is the beginning of a real name, which shows that names must match in full. An unknown
  // name exits with status 1.
  const ProgramResult unknown = RunProgram(kMksettings, {"--explain", "deck"}, root_.string());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.output.find("there is no setting deck"), std::string::npos);
}

}  // namespace
