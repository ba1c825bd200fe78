// A whole multi-deck basic strategy written in the playing-tables language, with IF blocks over the
// ini switches H17, DAS and SURRENDER, compiled, read into the engine's tables and checked entry by
// entry against the published chart.
#include <gtest/gtest.h>


#include <fstream>
#include <sstream>

#include "config/strategy_intake.h"
#include "core/sim_state.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "tables/ini_file.h"
#include "tables/playing_variables.h"
#include "tables/tables_helpers.h"

namespace {

// ---- The chart: four to eight decks, S17 unless H17 -------------------------------------------------
// u is the dealer's up card, 11 the ace.

bool HardStands(int t, int u) {
  if (t >= 17) return true;
  if (t == 12) return u >= 4 && u <= 6;
  return u <= 6;  // 13 to 16
}

bool HardDoubles(int t, int u, bool h17) {
  if (t == 9) return u >= 3 && u <= 6;
  if (t == 10) return u <= 9;
  if (t == 11) return u <= 10 || h17;
  return false;
}

bool SoftDoubles(int soft, int u, bool h17) {
  switch (soft) {
    case 13:  // A,2
    case 14:  // A,3
      return u == 5 || u == 6;
    case 15:  // A,4
    case 16:  // A,5
      return u >= 4 && u <= 6;
    case 17:  // A,6
      return u >= 3 && u <= 6;
    case 18:  // A,7
      return (u >= 3 && u <= 6) || (h17 && u == 2);
    case 19:  // A,8
      return h17 && u == 6;
    default:
      return false;
  }
}

// Soft 18 stands against 2, 7 and 8, and against 3 to 6 when it cannot double; it hits against 9 to A.
bool Soft18Stands(int u) { return u <= 8; }

bool Splits(int c, int u, bool das) {
  switch (c) {
    case 2:
    case 3:
      return das ? u <= 7 : (u >= 4 && u <= 7);
    case 4:
      return das && (u == 5 || u == 6);
    case 6:
      return das ? u <= 6 : (u >= 3 && u <= 6);
    case 7:
      return u <= 7;
    case 8:
    case 11:
      return true;
    case 9:
      return u <= 6 || u == 8 || u == 9;
    default:  // 5,5 and 10,10
      return false;
  }
}

bool Surrenders(int t, int u, bool h17) {
  if (t == 16) return u >= 9;
  if (t == 15) return u == 10 || (h17 && u == 11);
  if (t == 17) return h17 && u == 11;
  return false;
}

// ---- The engine's reading of an entry ----------------------------------------------------------------
// An entry is the count from which the action is taken: -99 always, 99 never. The engine compares the
// other way for 3,3 against 7, for 8,8 against 9 and 10, and for surrendering 17 against an ace.

ShortInt AtOrAbove(bool action) { return action ? -99 : 99; }
ShortInt AtOrBelow(bool action) { return action ? 99 : -99; }

std::string Fixture() {
  std::ifstream in(std::string(SIM_SOURCE_DIR) + "/tests/fixtures/tables/basic_multideck.tbl", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Flag(bool on) { return on ? "TRUE" : "FALSE"; }

}  // namespace

TEST(BasicStrategyFixture, CompiledTablesMatchTheChart) {
  const std::string source = Fixture();
  ASSERT_FALSE(source.empty());
  for (int rules = 0; rules < 8; ++rules) {
    const bool h17 = rules & 1, das = rules & 2, surrender = rules & 4;
    SCOPED_TRACE("H17 " + Flag(h17) + " DAS " + Flag(das) + " SURRENDER " + Flag(surrender));
    TempDir dir;
    dir.Write("basic.tbl", source);
    dir.Write("KVT_SC.INI", "; rules of this run\r\nSCRFILE = basic.tbl\r\nH17 = " + Flag(h17) + "\r\nDAS = " +
                                Flag(das) + "\r\nSURRENDER = " + Flag(surrender) + "\r\n");
    FreshEngine();
    SetCommandLine({"KVT_SC.INI", "REP", "POST"});
    InitPlayingTables();
    EXPECT_EQ(lstDefined, surrender);
    EXPECT_FALSE(estDefined);
    EXPECT_FALSE(e10stDefined);

    sim.lateSurrender = surrender;
    sim.dealerHitsSoft17 = h17;
    sim.doubleAfterSplit = das;
    LoadStrategyTables();
    TakeIndexVariables();

    for (int t = 12; t <= 17; ++t)
      for (int u = 2; u <= 11; ++u) EXPECT_EQ(sim.HHT[t][u], AtOrAbove(HardStands(t, u))) << "HHT " << t << " " << u;
    for (int t = 7; t <= 11; ++t)
      for (int u = 2; u <= 11; ++u)
        EXPECT_EQ(sim.HDT[t][u], AtOrAbove(HardDoubles(t, u, h17))) << "HDT " << t << " " << u;
    for (int u = 2; u <= 11; ++u) EXPECT_EQ(sim.SHT[u], AtOrAbove(Soft18Stands(u))) << "SHT " << u;
    for (int t = 13; t <= 21; ++t)
      for (int u = 2; u <= 8; ++u)
        EXPECT_EQ(sim.SDT[t][u], AtOrAbove(SoftDoubles(t, u, h17))) << "SDT " << t << " " << u;
    for (int c = 2; c <= 11; ++c)
      for (int u = 2; u <= 11; ++u) {
        const bool reversed = (c == 3 && u == 7) || (c == 8 && (u == 9 || u == 10));
        const bool split = Splits(c, u, das);
        EXPECT_EQ(sim.SPT[c][u], reversed ? AtOrBelow(split) : AtOrAbove(split)) << "SPT " << c << " " << u;
      }
    for (int t = 12; t <= 17; ++t)
      for (int u = 7; u <= 11; ++u) {
        const bool reversed = t == 17 && u == 11;
        const bool give = Surrenders(t, u, h17);
        const ShortInt expected = !surrender ? 0 : reversed ? AtOrBelow(give) : AtOrAbove(give);
        EXPECT_EQ(sim.LST[t][u], expected) << "LST " << t << " " << u;
      }

    // The index variables: 7,7 against ten hits (HHT[14][10]), never surrenders (LST[14][10]); 8,8
    // against ten is never surrendered.
    EXPECT_EQ(sim.h7710, 99);
    EXPECT_EQ(sim.su7710, surrender ? 99 : 0);
    EXPECT_EQ(sim.su8810, surrender ? 98 : 0);
    EXPECT_EQ(sim.insuranceIndex, 99);
    EXPECT_EQ(PlayingValue("YES"), -99);
    EXPECT_EQ(PlayingValue("D11A"), h17 ? -99 : 99);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"basic.tbl"});
  }
}
