// Conditions: OR before AND, left to right, short-circuit, a leading NOT, parentheses, operators only
// as whole words, and the messages.
#include <gtest/gtest.h>

#include "tables/conditions.h"
#include "tables/playing_variables.h"
#include "tables/tables_compiler.h"
#include "tables/tables_helpers.h"

namespace {

// Both helpers below load this list with SetSource, so changing a value here changes the expected
// results in several tests. UNDEFINED must never be added, because cases depend on that name being
// unknown.
const std::vector<std::pair<std::string, bool>> kXYZ = {
    {"X", true},      {"Y", false},   {"Z", false},     {"FORCE", true}, {"HAND", false},
    {"NOTE", false},  {"ORANGE", true}, {"ANDY", false}, {"VERYLONGNAME", false}};

// Evaluates the bare text, with no IF around it. The range is one-based and inclusive, and the
// length is read only after SetSource has put the new text in place.
bool Evaluate(const std::string& condition) {
  SetSource(condition, kXYZ);
  return EvaluateCondition(1, tablesContext.sourceLength);
}

// The lines of the stop of a condition compiled as "IF ( condition ) ENDIF".
std::vector<std::string> IfStop(const std::string& condition) {
  SetSource("IF ( " + condition + " ) ENDIF", kXYZ);
  auto stop = StopOf([] { CompileTables(); });
  if (!stop) {
    // ADD_FAILURE records the failure and lets the run go on; the early return keeps the empty
    // optional from being dereferenced.
    ADD_FAILURE() << "no stop for: " << condition;
    return {};
  }
  return MessageLines(*stop);
}

std::string ContextOfIf(const std::string& condition) {
  // The message quotes 41 characters, blank-padded. For X Y the text "IF ( X Y ) ENDIF " has 17
  // characters, so 24 blanks come before the dots.
  std::string ctx = ("IF ( " + condition + " ) ENDIF ").substr(0, 41);
  ctx.resize(41, ' ');
  return "   Error in string:  " + ctx + "...";
}

}  // namespace

TEST(EvaluateCondition, OperatorsConstantsAndVariables) {
  // NOT reaches over a whole AND chain but stops at OR. In NOT X AND Y OR Z the first OR operand
  // is NOT ( X AND Y ), which is true; ( NOT X ) AND Y would give false, and so would Z. UNDEFINED
  // passes here only because the operand before it has already settled the result.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"X", true},
      {"NOT X", false},
      {"NOT ( X )", false},
      {"TRUE", true},
      {"NOT FALSE", true},
      {"X OR Y AND Z", true},
      {"NOT Y OR X", true},
      {"NOT X AND Y OR Z", true},
      {"NOT ( X OR Y )", false},
      {"X OR UNDEFINED", true},
      {"Y AND UNDEFINED", false},
      {"Y OR Z OR X", true},
      {"Y OR Z OR Z", false},
      {"X AND X AND Y", false},
      {"X AND ( Y OR X )", true},
      {"( X AND Y ) OR ( Z OR X )", true},
      {"NOT ( X AND ( Y OR Z ) )", true},
      {"( ( X ) )", true},
      {"x", true},
      {"X OR", true},  // the empty last operand is skipped, never examined
  };
  for (const auto& [condition, expected] : cases) EXPECT_EQ(Evaluate(condition), expected) << condition;
}

TEST(EvaluateCondition, OperatorsOnlyAsWholeWords) {
  // A plain text search for OR would cut FORCE into F and CE, names that are not in kXYZ, and the
  // evaluation would stop instead of returning a value.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"FORCE", true},          // holds OR
      {"HAND", false},          // holds AND
      {"NOTE", false},          // begins with NOT
      {"NOT NOTE", true},
      {"ORANGE AND FORCE", true},
      {"ANDY OR HAND", false},
      {"HAND OR ORANGE", true},
      {"VERYLONGNAME OR X", true},  // a compound piece whose first name is longer than eight
      {"X AND VERYLONGNAME", false},
  };
  for (const auto& [condition, expected] : cases) EXPECT_EQ(Evaluate(condition), expected) << condition;
}

TEST(EvaluateCondition, NamesAreSignificantToNineCharacters) {
  // Both spellings share the nine letters VERYLONGN with the listed VERYLONGNAME. An unknown name
  // stops the program, so a returned false shows that the variable was found.
  EXPECT_FALSE(Evaluate("VERYLONGNAMEXYZ"));
  EXPECT_FALSE(Evaluate("VERYLONGN"));
}

TEST(EvaluateCondition, Errors) {
  const std::string file = "   Error in playing tables file.";
  struct Case {
    std::string condition;
    std::vector<std::string> lines;
  };
  // Y OR stops where X OR passed above: Y is false, so the empty operand is reached. UNDEFINED has
  // exactly nine letters, which is why UNDEFINEDLONG is reported under the same name.
  const std::vector<Case> cases = {
      {"NOT NOT X", {"", file, "   The operator NOT cannot be used twice in a row", ContextOfIf("NOT NOT X")}},
      {"Y OR UNDEFINED", {"", file, "   The boolean variable UNDEFINED does not exist", ContextOfIf("Y OR UNDEFINED")}},
      {"UNDEFINEDLONG", {"", file, "   The boolean variable UNDEFINED does not exist", ContextOfIf("UNDEFINEDLONG")}},
      {"( X ) ( Y )",
       {"", "", file, "", "   Incorrect expression: X ) ( Y", ContextOfIf("( X ) ( Y )")}},
      {"X Y", {"", "", file, "", "   Incorrect expression: X Y", ContextOfIf("X Y")}},
      {"5", {"", file, "   5 is not a variable !", ContextOfIf("5")}},
      {"X AND ELSE", {"", file, "   ELSE is not a variable !", ContextOfIf("X AND ELSE")}},
      {"NOT", {"", "   String too long", ContextOfIf("NOT")}},
      {"Y OR", {"", "   Empty expression encountered.", "   \")\" might be missing."}},
      {"( )", {"", "   Empty expression encountered.", "   \")\" might be missing."}},
  };
  for (const auto& c : cases) EXPECT_EQ(IfStop(c.condition), c.lines) << c.condition;
}

TEST(EvaluateCondition, APlayingVariableIsNoLogicalVariable) {
  // The assignment makes P known as a playing variable before the IF is reached, yet the condition
  // looks only among the logical variables.
  SetSource("P = 1; IF ( P ) ENDIF", kXYZ);
  auto stop = StopOf([] { CompileTables(); });
  ASSERT_TRUE(stop);
  const auto lines = MessageLines(*stop);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "   The boolean variable P does not exist");
}

TEST(EvaluateCondition, APieceLongerThan255CharactersStops) {
  // The length grows from 1 in steps of 5, so it passes from 251 to 256 and ends one character
  // over the limit.
  std::string condition = "X";
  while (condition.size() <= 255) condition += " OR X";
  // Position 120 is an X that follows a blank, so the break cuts no word. The two source lines
  // have 125 and 144 characters; only the joined piece is longer than 255.
  SetSource("IF ( " + condition.substr(0, 120) + "\n" + condition.substr(120) + " ) ENDIF", kXYZ);
  auto stop = StopOf([] { CompileTables(); });
  ASSERT_TRUE(stop);
  const auto lines = MessageLines(*stop);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "   String too long");
}
