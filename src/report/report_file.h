// The report file: its name, creation and the whole report, with the number formats and the line
// writing that every report section shares.
#pragma once
#include <string>

#include "core/types.h"
#include "platform/files.h"

// The open report file, from its creation until the last section closes it.
extern TextFileWriter reportFile;

// The full path of the first free numbered report file.
std::string NextReportName();
// Writes every section of the report into reportFile and closes it.
void WriteReport();

// Writes lineEndsBefore line ends, the text count times on one line, then emptyLinesAfter + 1 line ends.
void WriteRepeated(const std::string& text, int lineEndsBefore, int emptyLinesAfter, int count);

// Text into the report; ReportLine ends the line.
void ReportText(const std::string& text);
void ReportLine(const std::string& text = "");

// A real in fixed point with exactly `decimals` digits after the point, rounded half away from zero,
// a minus sign when negative and no leading blanks. A value that is not finite is written as 0.
std::string FixedText(Real value, int decimals);
// An integer in decimal with no leading blanks.
std::string IntText(long long value);

// a / b, or 0 when b is 0 or the quotient is not finite: no report figure is ever nan or inf.
Real Ratio(Real a, Real b);
// The square root, or 0 for a value that is not above 0 or not finite.
Real SafeSqrt(Real value);

// Lead blanks of a count value x: two when 0 <= x < 10, one when -10 < x < 0, none otherwise.
std::string CountLeadBlanks(Real x);

// Ends the program (status 1) with a message naming the report file when a write to it has failed;
// what was written is renamed NAME.partial (or removed when that cannot be), and the message says
// which.
void CheckReportWrites();
