// Lines for an 80-column terminal: the PERFORMANCE block's long lines broken at a clause or a
// comma, the rest under the value, and a broken settings line said to be one line.
#include <gtest/gtest.h>

#include <string>

#include "simulate/text_width.h"

namespace {

TEST(WithinWidth, LinesThatFitStayAsTheyAre) {
  const std::string text = "PERFORMANCE (per round played)\n  SCORE:                4.405\n" + std::string(80, 'x') + "\n";
  EXPECT_EQ(WithinWidth(text), text);
}

TEST(WithinWidth, LongLinesBreakAtAClauseOrAComma) {
  struct Case {
    std::string line, expected;
  };
  const Case cases[] = {
      // 123 columns: broken after the clause; the rest four columns in.
      {"OPTIMAL BETS (Kelly, bank 10000 units, spread 1-12; from the run's own figures by count, as good as the "
       "rounds at each count)\n",
       "OPTIMAL BETS (Kelly, bank 10000 units, spread 1-12;\n"
       "    from the run's own figures by count, as good as the rounds at each count)\n"},
      // 86 columns: after the last comma that fits, the rest under the value of "label: value".
      {"  optimal ramp: DI -1.702, SCORE 2.898, win per round -0.00196, risk of ruin 100.000 %\n",
       "  optimal ramp: DI -1.702, SCORE 2.898, win per round -0.00196,\n"
       "                risk of ruin 100.000 %\n"},
      // No comma: at the last space; no space at all: at the width.
      {"  risk of ruin:         n/a (no spread in the results) for a bank of 1000000000 units\n",
       "  risk of ruin:         n/a (no spread in the results) for a bank of 1000000000\n"
       "                        units\n"},
      {std::string(100, 'y') + "\n", std::string(80, 'y') + "\n    " + std::string(20, 'y') + "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithinWidth(c.line), c.expected);
}

// 91 columns; "8: 58," would end in column 81.
TEST(WithinWidth, ABrokenSettingsLineIsSaidToBeOneLine) {
  const std::string line =
      "  betsByCount = -90..0: 1, 1: 9, 2: 17, 3: 24, 4: 37, 5: 46, 6: 49, 7: 55, 8: 58, 9..90: 60\n";
  EXPECT_EQ(WithinWidth(line),
            "  betsByCount = -90..0: 1, 1: 9, 2: 17, 3: 24, 4: 37, 5: 46, 6: 49, 7: 55,\n"
            "                8: 58, 9..90: 60\n"
            "  (the lines above are one line in a settings text)\n");
}

}  // namespace
