// Naming the report file, writing the whole report section by section, and the line writing and
// number formats every section uses.
#include "report/report_file.h"

#include "console/console.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "console/keyboard.h"
#include "console/message_screen.h"
#include "core/sim_state.h"
#include "report/additional_statistics.h"
#include "report/count_statistics.h"
#include "report/dealer_statistics.h"
#include "report/report_header.h"
#include "report/results.h"

TextFileWriter reportFile;

namespace {

void ShowTooManyReportFiles() {
  ShowMessageScreen({{"", "\aError: more than 999 file in the Report directory"},
                     {{"Writing the report file under the name ERROR.000", "Please rename the name immediately",
                       "Please change the name of Report files in the Configuration\xB3Options menu", ""}},
                     "Press any key to continue"});
  WaitForAnyKey();
}

// A report cut short is never left under the report's own name, where it would pass for a whole
// one: it becomes NAME.partial, or is removed when that name is taken or the rename fails. A name
// that is not a regular file (a device) is not the program's to move.
[[noreturn]] void StopOnReportWriteError() {
  reportFile.Close();
  const std::string partial = sim.reportPath + ".partial";
  std::string fate;
  if (FileSize(sim.reportPath) < 0)
    fate = " It is not a regular file: it was left as it is.";
  else if (!FileExists(partial) && RenameFile(sim.reportPath, partial))
    fate = " What was written of it is kept as " + partial + ".";
  else if (DeleteFile(sim.reportPath))
    fate = " What was written of it was removed.";
  else
    fate = " It could not be removed: it is not a whole report.";
  StopWithMessage({{"\a The report file " + sim.reportPath + " could not be written completely."},
                   {{" The disk may be full or the file may not be writable.", fate}},
                   "                     Press any key to continue"});
}

}  // namespace

// Tries .001, .002 and so on: with the first two taken, the result ends in .003. The directory is
// joined as it stands, so reportDir must bring its own separator.
std::string NextReportName() {
  for (int n = 1;; ++n) {
    if (n > 999) {
      ShowTooManyReportFiles();
      return sim.reportDir + "ERROR.000";
    }
    char number[8];
    std::snprintf(number, sizeof number, "%03d", n);
    const std::string candidate = sim.reportName + "." + number;
    // A number counts as taken when the file exists in the current directory or in the report
    // directory.
    if (FileExists(candidate) || FileExists(sim.reportDir + candidate)) continue;
    return sim.reportDir + candidate;
  }
}

// reportFile must be open already. The order of the sections matters, since the later ones use
// figures that WriteCountStatistics leaves behind.
void WriteReport() {
  WriteReportHeader();
  WriteBettingUnits();
  CheckReportWrites();
  // Without rounds the shares and averages have nothing to rest on, so one line replaces all
  // result sections.
  if (RoundsPlayed() <= 0) {
    ReportLine("No rounds were played at a bet: no results.");
  } else {
    WriteCountStatistics();
    WriteMainStatistics();
    CheckReportWrites();
    WriteAdditionalStatistics();
    WriteOverallPercentages();
    if (sim.reportAcCorr) WriteAcCorrelation();
    if (sim.reportUpCardBj) WriteDealerStatistics();
    // Ends the last line, which WriteDealerStatistics leaves open.
    ReportLine();
  }
  // The sections after the last check have none of their own, so the result of Close has to reveal
  // a failed write there.
  if (!reportFile.Close()) StopOnReportWriteError();
}

void CheckReportWrites() {
  if (!reportFile.ok()) StopOnReportWriteError();
}

// With "-", 1, 1 and 78, it ends the current line, writes 78 dashes, ends that line and leaves one
// empty line.
void WriteRepeated(const std::string& text, int lineEndsBefore, int emptyLinesAfter, int count) {
  std::string line;
  for (int i = 0; i < lineEndsBefore; ++i) line += "\r\n";
  for (int i = 0; i < count; ++i) line += text;
  for (int i = 0; i <= emptyLinesAfter; ++i) line += "\r\n";
  reportFile.Write(line);
}

void ReportText(const std::string& text) { reportFile.Write(text); }
void ReportLine(const std::string& text) { reportFile.WriteLn(text); }

std::string FixedText(Real value, int decimals) { return RealText(value, decimals); }

std::string IntText(long long value) { return std::to_string(value); }

Real Ratio(Real a, Real b) {
  if (b == 0) return 0;
  const Real q = a / b;
  return std::isfinite(q) ? q : 0;
}

Real SafeSqrt(Real value) {
  // Rounding can push a variance just below 0; it then counts as 0 instead of turning the figure
  // into nan.
  if (!std::isfinite(value) || !(value > 0)) return 0;
  return std::sqrt(value);
}

std::string CountLeadBlanks(Real x) {
  if (x >= 0 && x < 10) return "  ";
  if (x > -10 && x < 0) return " ";
  return "";
}
