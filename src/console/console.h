// The text console: an 80 x 25 screen model with colours and a cursor. Every write lands in the model;
// on a terminal it is also sent as ANSI sequences, otherwise as plain lines in reading order.
#pragma once
#include <string>
#include <string_view>

#include "core/types.h"

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;

// Colours of the 16-colour text palette.
enum Colour : Byte {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kLightGray = 7,
  kDarkGray = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12, kLightMagenta = 13,
  kYellow = 14, kWhite = 15
};

enum class ConsoleOutput { kTerminal, kPlain, kSilent };

struct ScreenCell {
  char ch = ' ';
  Byte fg = kLightGray;
  Byte bg = kBlack;
};

// Chooses the output from stdout (a terminal or not) and sets the keyboard up; call once at start-up.
void ConsoleInit();
// For tests: the model only, no output; or plain lines collected in memory.
void ConsoleInitSilent();
void ConsoleInitCapture();
std::string CapturedOutput();  // the plain text written since ConsoleInitCapture
// Sends the terminal output written so far in one write. The keyboard calls it before it looks for
// a key, so whatever was drawn is on the screen before the program polls or waits; call it too after
// drawing a screen that stays while the program works without looking at the keyboard ("please
// wait"). Plain and silent output need none.
void ConsoleFlush();
// Puts the terminal back as it was (colours, cursor, keyboard mode). Safe to call more than once.
void ConsoleRestore();

void ClrScr();
void GotoXY(int x, int y);  // column 1..80, row 1..25
int WhereX();
int WhereY();
void TextColor(Byte colour);
void TextBackground(Byte colour);
void NormVideo();  // light grey on black
// Writes text at the cursor; character 7 beeps and takes no cell. Writing past column 80 goes on at
// the next row, past row 25 scrolls the screen up.
void Write(std::string_view text);
void WriteLn(std::string_view text = "");
void WriteChar(char ch);
void WriteInt(long long value);
void WriteReal(long double value, int decimals);  // fixed point, no leading blanks

// Fixed-point text of a real, as WriteReal and the report write it: no leading blanks, a half of the
// last decimal rounded away from zero on the exact value, and 0 for a value that is not finite.
std::string RealText(long double value, int decimals);

// The model, for tests and redraws.
const ScreenCell& ScreenAt(int x, int y);
std::string ScreenRow(int y);  // the 80 characters of row y
Byte CurrentTextColor();
Byte CurrentBackground();
