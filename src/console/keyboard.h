// Keys: a non-blocking test, a blocking read without echo and a typed line. On a terminal the keyboard
// is in raw mode (no echo, no line editing, Ctrl-C and Ctrl-Break are plain keys); otherwise keys are
// the bytes of stdin. Once the input has ended, every wait returns at once.
#pragma once
#include <optional>
#include <string>

inline constexpr int kEndOfInput = -1;
// A cursor or function key: its whole escape sequence was read and stands for this one key.
inline constexpr int kFunctionKey = 256;
inline constexpr int kEscape = 27;

void KeyboardInit();
void KeyboardRestore();
// For tests: keys come from this text, then the input has ended.
void KeyboardScript(const std::string& keys);

bool KeyPressed();
// KeyPressed for a loop that asks very often (the run's check at every shoe): on a terminal the
// keyboard itself is asked only when a coarse clock has moved kKeyPollMs since it was last asked, so
// that a run does not make a system call a shoe; a key then acts at most that much later. Input
// from a file or a pipe is asked every time, so that its keys act at the same shoes as ever. The
// clock is read only every kChecksPerClockRead calls: a shoe takes microseconds (some 6 at a full
// table of eight decks), so that adds a fraction of a millisecond to a key's wait.
inline constexpr int kKeyPollMs = 20;
inline constexpr int kChecksPerClockRead = 16;
bool KeyPressedLately();
// The next key (0..255, kFunctionKey) or kEndOfInput.
int ReadKey();
// Waits for any key; returns at once when the input has ended.
void WaitForAnyKey();
// Reads a line typed at the cursor, echoing it; nothing when the input ends before any character.
std::optional<std::string> ReadLine();
bool InputEnded();
