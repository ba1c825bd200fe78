// The strategy intake. The compiler left one table file per executed definition in the current
// directory; the tables the rules in force need are read row by row into the engine's tables and
// every table file is deleted. The eight index variables then come from the playing-variable list.
#include "config/strategy_intake.h"

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "core/sim_state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tables/ini_file.h"
#include "tables/playing_variables.h"
#include "tables/table_files.h"

ShortInt su8810Default = 0, su7710Default = 0, h7710Default = 0;

namespace {

const std::string kBell = "\a";

// The errors of a table file's length: a screen of their own, a key wait and the end.
[[noreturn]] void StopWithTableError(const std::string& message) {
  ClrScr();
  WriteLn();
  WriteLn();
  WriteLn(kBell + message);
  WriteLn();
  WriteLn("   Please correct the playing tables file that you use.");
  WriteLn();
  WriteLn();
  WriteLn();
  WriteLn("   Press any key");
  WaitForAnyKey();
  EndProgram(1);
}

// The bytes of a table file, or the program stops naming the table as missing.
std::vector<std::uint8_t> TableFileBytes(const std::string& table, const std::string& longName) {
  const std::string fileName = TableFileName(table);
  auto bytes = ReadFileBytes(fileName);
  if (!bytes) {
    ClrScr();
    WriteLn();
    WriteLn();
    WriteLn(kBell + "   The " + longName + " table is missing: its file " + fileName + " cannot be opened.");
    WriteLn();
    WriteLn("   Please correct the playing tables file that you use.");
    PressAnyKeyAndStop();
  }
  return *bytes;
}

// Reads a table of rows r0..r1 and columns c0..c1, row by row, from its file.
template <class Table>
void ReadTable(Table& table, const std::string& name, const std::string& longName, int r0, int r1, int c0,
               int c1) {
  const std::vector<std::uint8_t> bytes = TableFileBytes(name, longName);
  std::size_t k = 0;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      if (k == bytes.size()) StopWithTableError("   Missing number in " + longName + " table definition.");
      table[r][c] = ShortInt(bytes[k++]);
    }
  if (k != bytes.size()) StopWithTableError("   The " + longName + " table contains too many numbers.");
}

// The soft standing table has one row; it is read as the row of a one-row view.
struct OneRow {
  Range<ShortInt, 2, 11>& row;
  Range<ShortInt, 2, 11>& operator[](int) { return row; }
};

void ReadAndDelete(auto& table, const std::string& name, const std::string& longName, int r0, int r1, int c0,
                   int c1) {
  ReadTable(table, name, longName, r0, r1, c0, c1);
  DeleteFile(TableFileName(name));
}

[[noreturn]] void StopMissingDefinition(const std::string& title, const std::string& rule) {
  ClrScr();
  WriteLn();
  WriteLn();
  WriteLn();
  TextColor(kRed);
  WriteLn(kBell + "    Error in playing tables file.");
  WriteLn();
  TextColor(kYellow);
  WriteLn("    Definition of " + title + " is missing");
  WriteLn();
  WriteLn("    You use " + rule);
  PressAnyKeyAndStop();
}

void DeleteIfPresent(const std::string& table) {
  if (FileExists(TableFileName(table))) DeleteFile(TableFileName(table));
}

// A divisor below 1 would divide by zero or wrap to a byte of 156 and more.
[[noreturn]] void StopBadDivisor(ShortInt value) {
  ClrScr();
  WriteLn();
  WriteLn();
  WriteLn();
  WriteLn(kBell + "    Error in playing tables file.");
  WriteLn();
  WriteLn("    The variable INSDIVIDE is " + std::to_string(value) + ", it must be at least 1");
  PressAnyKeyAndStop();
}

// The value of a pair index: 99 asks for the default from the tables.
ShortInt PairIndex(ShortInt value, ShortInt fromTables) { return value == 99 ? fromTables : value; }

std::string WithoutTrailingBlanks(const std::string& name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? "" : name.substr(0, end + 1);
}

}  // namespace

void LoadStrategyTables() {
  OneRow sht{sim.SHT};
  ReadAndDelete(sht, "SHT", "soft standing", 0, 0, 2, 11);
  ReadAndDelete(sim.HDT, "HDT", "hard doubling", 7, 11, 2, 11);
  ReadAndDelete(sim.SDT, "SDT", "soft doubling", 13, 21, 2, 8);
  ReadAndDelete(sim.HHT, "HHT", "hard standing", 12, 17, 2, 11);
  ReadAndDelete(sim.SPT, "SPT", "splitting", 2, 11, 2, 11);

  if (sim.earlySurrender) {
    if (!estDefined) StopMissingDefinition("Early Surrender table (EST)", "early surrender");
    ReadTable(sim.EST, "EST", "early surrender", 4, 19, 7, 11);
  }
  DeleteIfPresent("EST");

  if (sim.earlySurrenderVsTen) {
    if (!e10stDefined) StopMissingDefinition("Early Ten Surrender table (E10ST)", "early surrender versus ten up");
    ReadTable(sim.E10ST, "E10ST", "early ten surrender", 12, 17, 7, 11);
  }
  DeleteIfPresent("E10ST");

  if (sim.lateSurrender && !sim.earlySurrender && !sim.earlySurrenderVsTen) {
    if (!lstDefined) StopMissingDefinition("Late Surrender table (LST)", "late surrender");
    ReadTable(sim.LST, "LST", "late surrender", 12, 17, 7, 11);
  }
  DeleteIfPresent("LST");

  if (sim.earlySurrenderVsTen)
    for (int t = 12; t <= 17; ++t)
      for (int u = 7; u <= 11; ++u) sim.LST[t][u] = sim.E10ST[t][u];
  if (sim.earlySurrender)
    for (int t = 12; t <= 17; ++t)
      for (int u = 7; u <= 11; ++u) sim.LST[t][u] = sim.EST[t][u];
}

void TakeIndexVariables() {
  su7710Default = 0;
  su8810Default = 0;
  if (sim.earlySurrender) {
    su7710Default = sim.EST[14][10];
    su8810Default = sim.EST[16][10];
  } else if (sim.earlySurrenderVsTen) {
    su7710Default = sim.E10ST[14][10];
    su8810Default = sim.E10ST[16][10];
  } else if (sim.lateSurrender) {
    su7710Default = sim.LST[14][10];
    su8810Default = sim.LST[16][10];
  }
  h7710Default = sim.HHT[14][10];

  sim.insuranceDivisor = 1;
  sim.startCount = 99;
  for (PlayingVariable& v : playingVariables) {
    const std::string name = WithoutTrailingBlanks(v.name);
    if (name == "INSURANCE") {
      sim.insuranceIndex = v.value;
    } else if (name == "INSDIVIDE") {
      if (v.value < 1) StopBadDivisor(v.value);
      sim.insuranceDivisor = Byte(v.value);
    } else if (name == "STARTCNT") {
      sim.startCount = v.value;
    } else if (name == "SU8810") {
      sim.su8810 = PairIndex(v.value, su8810Default);
      v.value = sim.su8810;
    } else if (name == "SU7710") {
      sim.su7710 = PairIndex(v.value, su7710Default);
      v.value = sim.su7710;
    } else if (name == "H7710") {
      sim.h7710 = PairIndex(v.value, h7710Default);
      v.value = sim.h7710;
    } else if (name == "OVERINDEX") {
      sim.overIndex = v.value;
    } else if (name == "UNDERINDEX") {
      sim.underIndex = v.value;
    }
  }
}
