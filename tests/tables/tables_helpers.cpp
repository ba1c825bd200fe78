/*
 * Takes a source text through the tables compiler inside a test and turns a program stop into a
 * value that can be compared. SetSource comes first, as it renews the engine and the context that
 * CompileTables works on. A stop arrives as a ProgramEnd exception; StopOf joins its status with
 * the captured console text, and MessageLines takes off the closing key prompt.
 */
#include "tables/tables_helpers.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "tables/ini_file.h"
#include "tables/playing_variables.h"
#include "tables/tables_compiler.h"

void SetSource(const std::string& source, const std::vector<std::pair<std::string, bool>>& logical) {
  FreshEngine();
  ResetTablesContext();
  // The variables go in after the reset, which would otherwise drop them.
  for (const auto& [name, value] : logical) SetVariable(tablesContext.logicalVariables, name, value ? 1 : 0);
  CondenseSource(SplitLines(source));
}

std::string CondensedText() { return tablesContext.sourceText.substr(0, tablesContext.sourceLength); }

std::optional<Stop> StopOf(const std::function<void()>& step) {
  ConsoleInitCapture();
  try {
    step();
  } catch (const ProgramEnd& end) {
    return Stop{end.status, SplitLines(CapturedOutput())};
  }
  return std::nullopt;
}

std::vector<std::string> MessageLines(const Stop& stop) {
  std::vector<std::string> lines = stop.lines;
  const std::vector<std::string> tail = {"", "", "", "            Press any key to continue"};
  // The size is tested first, because end() - 4 is not valid on a shorter list; the 4 is the
  // length of tail.
  if (lines.size() >= tail.size() && std::equal(tail.begin(), tail.end(), lines.end() - 4))
    lines.resize(lines.size() - 4);
  else
    ADD_FAILURE() << "the stop did not end with the press-any-key block";
  return lines;
}

ShortInt PlayingValue(const std::string& name) {
  const PlayingVariable* v = FindPlayingVariable(name);
  if (v == nullptr) {
    ADD_FAILURE() << "no playing variable " << name;
    return 0;
  }
  return v->value;
}

std::vector<std::string> CompileStop(const std::string& source,
                                     const std::vector<std::pair<std::string, bool>>& logical) {
  SetSource(source, logical);
  auto stop = StopOf([] { CompileTables(); });
  if (!stop) {
    ADD_FAILURE() << "no stop for: " << source;
    return {};
  }
  EXPECT_EQ(stop->status, 1);
  return MessageLines(*stop);
}
