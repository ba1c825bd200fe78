// Helpers of the playing-tables tests: a source text put straight into the compiler's context, and
// the output and status of a step that stops the program.
#pragma once
#include "support/test_support.h"
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"

// A fresh engine, a fresh tables context holding these logical variables, and the source (lines
// separated by '\n') condensed into the source text.
void SetSource(const std::string& source, const std::vector<std::pair<std::string, bool>>& logical = {});
// The condensed text in use.
std::string CondensedText();

struct Stop {
  int status;
  std::vector<std::string> lines;  // the plain output, one entry per line, bells dropped
};
// Runs the step with the console capturing; the output when the step ended the program.
std::optional<Stop> StopOf(const std::function<void()>& step);
// The lines of a stop that came before the closing "Press any key to continue" block.
std::vector<std::string> MessageLines(const Stop& stop);

// The source, with these logical variables, compiled to its stop (status 1): the stop's message
// lines; fails the test when the compiler does not stop.
std::vector<std::string> CompileStop(const std::string& source,
                                     const std::vector<std::pair<std::string, bool>>& logical = {});

// The value of a playing variable, by name; fails the test when it is absent.
ShortInt PlayingValue(const std::string& name);

