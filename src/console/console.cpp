/*
 * Keeps a cell-by-cell model of the screen and mirrors what is written to standard output in one
 * of two forms. Text goes from Write through PutChar, which stores the cell, sends its glyph and
 * moves the cursor; the colour calls change shared state that the next character picks up. On a
 * terminal the bytes gather in one buffer until ConsoleFlush, while plain output is padded with
 * line feeds and blanks up to the cursor's cell. One of the init functions has to run first: until
 * then the output is silent and only the model changes.
 */
#include "console/console.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "platform/process.h"

namespace {

ScreenCell screen[kScreenRows][kScreenCols];
int cursorX = 1, cursorY = 1;
Byte textFg = kLightGray, textBg = kBlack;
ConsoleOutput output = ConsoleOutput::kSilent;
bool active = false;
std::string captured;
bool capturing = false;
// Plain-line output: the row and column the text stream has reached.
int plainRow = 1, plainCol = 1;
// Terminal output not yet sent: a screen goes out in one write when the program next looks at the
// keyboard (ConsoleFlush), instead of one write for every piece of text and every cursor move.
std::string unsent;

void Emit(std::string_view s) {
  if (output == ConsoleOutput::kSilent) return;
  if (output == ConsoleOutput::kTerminal) {
    unsent += s;
    return;
  }
  std::fwrite(s.data(), 1, s.size(), stdout);
}

// Emit knows nothing of capturing, so plain text has to pass through here to be collected; a
// direct Emit would reach stdout.
void EmitPlain(std::string_view s) {
  if (output != ConsoleOutput::kPlain) return;
  if (capturing) {
    captured += s;
    return;
  }
  Emit(s);
}

// UTF-8 form of a code-page-437 character.
std::string Glyph(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  // Codes below 32 become a blank, so that the glyph still fills one column and the output stays
  // in step with the model.
  if (c < 128) return std::string(1, c >= 32 ? ch : ' ');
  switch (c) {
    case 179: return "\u2502";
    case 180: return "\u2524";
    case 186: return "\u2551";
    case 187: return "\u2557";
    case 188: return "\u255D";
    case 191: return "\u2510";
    case 192: return "\u2514";
    case 195: return "\u251C";
    case 196: return "\u2500";
    case 197: return "\u253C";
    case 200: return "\u255A";
    case 201: return "\u2554";
    case 205: return "\u2550";
    case 217: return "\u2518";
    case 218: return "\u250C";
    case 219: return "\u2588";
    case 176: return "\u2591";
    case 177: return "\u2592";
    case 178: return "\u2593";
    case 250: return "\u00B7";
    case 254: return "\u25A0";
    default: return "?";
  }
}

// Adds one to a string of decimal digits; a carry out of the first digit prepends a 1.
std::string IncrementDigits(std::string digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] < '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  // Reached when every digit was 9: 99 has become 00 by now and gives 100.
  return "1" + digits;
}

// The palette has blue in bit 0 and red in bit 2, ANSI the reverse, so the table swaps the two:
// kBrown, 6, gives 3. The bright bit is masked off and left to the caller.
int AnsiColour(Byte dos) {
  static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return map[dos & 7];
}

void EmitAttributes() {
  if (output != ConsoleOutput::kTerminal) return;
  // Bit 3 selects the bright range: kYellow is 14, which gives 90 + 3 = 93, and kBlue as
  // background gives 40 + 4 = 44.
  int fg = (textFg & 8) ? 90 + AnsiColour(textFg) : 30 + AnsiColour(textFg);
  int bg = (textBg & 8) ? 100 + AnsiColour(textBg) : 40 + AnsiColour(textBg);
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[0;%d;%dm", fg, bg);
  Emit(buf);
}

void EmitCursor() {
  if (output != ConsoleOutput::kTerminal) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", cursorY, cursorX);
  Emit(buf);
}

// The end of a write: plain lines go out at once; terminal output waits for ConsoleFlush.
void Flush() {
  if (output == ConsoleOutput::kPlain && !capturing) std::fflush(stdout);
}

void ScrollUp() {
  for (int y = 0; y < kScreenRows - 1; ++y)
    for (int x = 0; x < kScreenCols; ++x) screen[y][x] = screen[y + 1][x];
  for (int x = 0; x < kScreenCols; ++x) screen[kScreenRows - 1][x] = ScreenCell{' ', textFg, textBg};
  // The row reached by the plain stream moves up with the text. Two line ends in a row at the
  // bottom take it from 25 to 23 while the cursor stays at 25, so the next character is still
  // preceded by two line feeds.
  if (plainRow > 1) --plainRow;
}

void NewLine() {
  cursorX = 1;
  if (cursorY == kScreenRows) {
    ScrollUp();
    // A line feed on the last row makes a 25-row terminal scroll its own picture, as the model
    // just did.
    if (output == ConsoleOutput::kTerminal) Emit("\x1b[25;1H\n");
  } else {
    ++cursorY;
  }
}

// Brings the plain text stream to the cursor's cell.
void PlainMoveToCursor() {
  // Cursor moves write nothing in plain mode; the distance is made up here, when a character is
  // really printed. From row 2 to row 5 that is three line feeds.
  if (output != ConsoleOutput::kPlain) return;
  if (cursorY > plainRow) {
    EmitPlain(std::string(static_cast<std::size_t>(cursorY - plainRow), '\n'));
    plainCol = 1;
  } else if (cursorY < plainRow || cursorX < plainCol) {
    // A stream cannot go back, so a cursor above or to the left of the text already written starts
    // a new line.
    EmitPlain("\n");
    plainCol = 1;
  }
  plainRow = cursorY;
  if (cursorX > plainCol) EmitPlain(std::string(static_cast<std::size_t>(cursorX - plainCol), ' '));
  plainCol = cursorX;
}

void PutChar(char ch) {
  if (ch == 7) {
    if (output == ConsoleOutput::kTerminal) Emit("\a");
    return;
  }
  if (ch == '\r') {
    cursorX = 1;
    return;
  }
  if (ch == '\n') {
    NewLine();
    return;
  }
  // Has to come before the glyph is sent and while the cursor still points at its cell, since the
  // padding is worked out from that position.
  PlainMoveToCursor();
  screen[cursorY - 1][cursorX - 1] = ScreenCell{ch, textFg, textBg};
  std::string g = Glyph(ch);
  if (output == ConsoleOutput::kTerminal) Emit(g);
  EmitPlain(g);
  ++plainCol;
  if (cursorX == kScreenCols) {
    NewLine();
    // After a character in the last column a terminal may hold its cursor there until the next one
    // arrives. Sending the position keeps it level with the model.
    EmitCursor();
  } else {
    ++cursorX;
  }
}

void Start(ConsoleOutput mode) {
  output = mode;
  unsent.clear();
  captured.clear();
  capturing = false;
  cursorX = cursorY = 1;
  plainRow = plainCol = 1;
  textFg = kLightGray;
  textBg = kBlack;
  for (auto& row : screen)
    for (auto& cell : row) cell = ScreenCell{};
  active = true;
  SetProgramEndHook(ConsoleRestore);
}

}  // namespace

void ConsoleInit() {
  Start(isatty(1) ? ConsoleOutput::kTerminal : ConsoleOutput::kPlain);
  KeyboardInit();
}

void ConsoleInitSilent() { Start(ConsoleOutput::kSilent); }

void ConsoleInitCapture() {
  Start(ConsoleOutput::kPlain);
  // Set after Start, which clears the flag along with the text captured before.
  capturing = true;
}

std::string CapturedOutput() { return captured; }

void ConsoleFlush() {
  if (unsent.empty()) return;
  std::fflush(stdout);  // nothing else writes there, but the order would hold if it did
  std::size_t done = 0;
  while (done < unsent.size()) {
    // A write may take only part of the text, so each round goes on from the first byte not yet
    // taken; one interrupted by a signal is simply repeated.
    const ssize_t n = ::write(STDOUT_FILENO, unsent.data() + done, unsent.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the terminal is gone: what it did not take is dropped
    done += static_cast<std::size_t>(n);
  }
  unsent.clear();
}

void ConsoleRestore() {
  // Comes before the test of active, so the keyboard is restored even when the console was never
  // started.
  KeyboardRestore();
  if (!active) return;
  if (output == ConsoleOutput::kTerminal) {
    // Resets the colours, shows the cursor and leaves it on a fresh line at the bottom, so that
    // later shell output does not run into the screen.
    Emit("\x1b[0m\x1b[?25h\x1b[25;1H\n");
    ConsoleFlush();
  } else if (output == ConsoleOutput::kPlain && plainCol > 1) {
    EmitPlain("\n");
    plainCol = 1;
  }
  Flush();
  active = false;
}

void ClrScr() {
  for (auto& row : screen)
    for (auto& cell : row) cell = ScreenCell{' ', textFg, textBg};
  cursorX = cursorY = 1;
  if (output == ConsoleOutput::kTerminal) {
    // The colours go out before the clear because many terminals fill the erased area with the
    // current background.
    EmitAttributes();
    Emit("\x1b[2J\x1b[1;1H");
  } else if (output == ConsoleOutput::kPlain) {
    if (plainCol > 1) EmitPlain("\n");
    // Counting restarts at the top, so the next screen follows the last one without line feeds for
    // the rows between.
    plainRow = plainCol = 1;
  }
  Flush();
}

void GotoXY(int x, int y) {
  // A position off the screen is ignored and the cursor stays put; this keeps the indexing of the
  // model in PutChar within its bounds.
  if (x < 1 || x > kScreenCols || y < 1 || y > kScreenRows) return;
  cursorX = x;
  cursorY = y;
  EmitCursor();
}

int WhereX() { return cursorX; }
int WhereY() { return cursorY; }

void TextColor(Byte colour) {
  textFg = colour & 15;
  EmitAttributes();
}

void TextBackground(Byte colour) {
  textBg = colour & 15;
  EmitAttributes();
}

void NormVideo() {
  textFg = kLightGray;
  textBg = kBlack;
  EmitAttributes();
}

void Write(std::string_view text) {
  for (char ch : text) PutChar(ch);
  Flush();
}

void WriteLn(std::string_view text) {
  Write(text);
  NewLine();
  EmitCursor();
  Flush();
}

void WriteChar(char ch) {
  PutChar(ch);
  Flush();
}

void WriteInt(long long value) { Write(std::to_string(value)); }

std::string RealText(long double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value) || value == 0) value = 0;  // also turns -0 into 0
  const bool negative = value < 0;
  const long double magnitude = negative ? -value : value;
  // The exact decimal expansion, far beyond the digits kept, so that the rounding below sees the
  // true value and rounds a half away from zero.
  const int precision = decimals + 100;
  // The first call only measures the text; the buffer then gets one more byte for the terminating
  // zero.
  const int length = std::snprintf(nullptr, 0, "%.*Lf", precision, magnitude);
  if (length <= 0) return "0";
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::snprintf(buffer.data(), buffer.size(), "%.*Lf", precision, magnitude);
  const std::string expansion(buffer.data());
  const std::size_t point = expansion.find('.');
  const std::string whole = expansion.substr(0, point);
  const std::string fraction = expansion.substr(point + 1);
  const std::size_t kept = static_cast<std::size_t>(decimals);
  // Whole part and kept decimals are joined so that a carry can cross the point: 9.996 with two
  // decimals gives 999, rounds up to 1000 and is split again as 10.00.
  std::string digits = whole + fraction.substr(0, kept);
  if (fraction[kept] >= '5') digits = IncrementDigits(digits);
  // Counted from the right, so a digit added by the carry falls to the whole part.
  const std::size_t wholeLength = digits.size() - kept;
  std::string text = digits.substr(0, wholeLength);
  if (kept > 0) {
    text += '.';
    text += digits.substr(wholeLength);
  }
  if (negative) text.insert(text.begin(), '-');
  return text;
}

void WriteReal(long double value, int decimals) { Write(RealText(value, decimals)); }

// Takes the same 1-based coordinates as GotoXY but does not check them, so x must be 1 to 80 and y
// 1 to 25.
const ScreenCell& ScreenAt(int x, int y) { return screen[y - 1][x - 1]; }

std::string ScreenRow(int y) {
  std::string row;
  // Adds the stored character codes, not their UTF-8 forms, so the result has one byte for each
  // column.
  for (int x = 0; x < kScreenCols; ++x) row += screen[y - 1][x].ch;
  return row;
}

Byte CurrentTextColor() { return textFg; }
Byte CurrentBackground() { return textBg; }
