#include "console/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>

#include "console/console.h"

namespace {

bool rawMode = false;
// Holds the settings to go back to only while rawMode is true.
termios savedTermios{};
bool scripted = false;
bool ended = false;
std::deque<int> pending;  // bytes read ahead of the caller

void RestoreTerminal() {
  if (rawMode) {
    tcsetattr(0, TCSANOW, &savedTermios);
    rawMode = false;
  }
}

void OnSignal(int sig) {
  RestoreTerminal();
  const char reset[] = "\x1b[0m\x1b[?25h\n";
  if (isatty(1)) (void)!write(1, reset, sizeof reset - 1);
  // With the default action back in place, raising the signal again ends the process as that
  // signal would have.
  signal(sig, SIG_DFL);
  raise(sig);
}

// Reads one byte into `pending`, waiting at most timeoutMs (-1 = forever). False when none came.
bool FetchByte(int timeoutMs) {
  if (scripted || ended) return false;
  pollfd p{0, POLLIN, 0};
  int r = poll(&p, 1, timeoutMs);
  if (r <= 0) return false;
  unsigned char b = 0;
  ssize_t n = read(0, &b, 1);
  if (n == 1) {
    pending.push_back(b);
    return true;
  }
  // Poll reported something but read gave no byte, so the input is over or failed. A mere timeout
  // returns above and leaves ended unset.
  ended = true;
  return false;
}

// What was drawn is sent to the terminal before the keyboard is asked: the user sees the screen
// that a key answers.
bool ByteAvailable(int timeoutMs) {
  ConsoleFlush();
  return !pending.empty() || FetchByte(timeoutMs);
}

int TakeByte() {
  int b = pending.front();
  pending.pop_front();
  return b;
}

// After ESC: "[" or "O" begins a control sequence of a cursor or function key, read whole.
int ReadAfterEscape() {
  int wait = rawMode ? 30 : 0;
  if (!ByteAvailable(wait)) return kEscape;
  int next = pending.front();
  // A byte that starts no sequence stays in pending, so ESC followed by x gives two keys.
  if (next != '[' && next != 'O') return kEscape;
  TakeByte();
  if (next == 'O') {
    if (ByteAvailable(wait)) TakeByte();
    return kFunctionKey;
  }
  // The Linux console sends F1 to F5 as ESC "[" "[" and one letter.
  if (ByteAvailable(wait) && pending.front() == '[') {
    TakeByte();
    if (ByteAvailable(wait)) TakeByte();
    return kFunctionKey;
  }
  while (ByteAvailable(wait)) {
    int b = TakeByte();
    // In ESC [ 3 ~ the 3 is 0x33, below the range, so reading goes on; ~ is 0x7E and ends it.
    if (b >= 0x40 && b <= 0x7E) break;  // final byte of the sequence
  }
  return kFunctionKey;
}

}  // namespace

void KeyboardInit() {
  scripted = false;
  ended = false;
  pending.clear();
  if (isatty(0) && !rawMode) {
    if (tcgetattr(0, &savedTermios) == 0) {
      termios raw = savedTermios;
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
      raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      if (tcsetattr(0, TCSANOW, &raw) == 0) rawMode = true;
    }
  }
  // A signal that would end the program ends it with the terminal restored. A signal the program
  // already takes or ignores keeps that: a shard takes SIGINT and SIGTERM before the console starts
  // and ends at its next shoe with its state, which this handler would turn into death.
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(sig, OnSignal);
  }
  static bool exitHooked = false;
  if (!exitHooked) {
    std::atexit(RestoreTerminal);
    exitHooked = true;
  }
}

void KeyboardRestore() { RestoreTerminal(); }

void KeyboardScript(const std::string& keys) {
  scripted = true;
  ended = false;
  pending.clear();
  // Taken as unsigned so that byte 255 does not turn into -1, which is kEndOfInput.
  for (unsigned char c : keys) pending.push_back(c);
}

bool KeyPressed() { return ByteAvailable(0); }

bool KeyPressedLately() {
  ConsoleFlush();
  if (!pending.empty()) return true;
  if (rawMode) {
    // Even the coarse clock (read without a system call; it moves by the scheduler's tick) costs
    // more than a countdown: it is read at every kChecksPerClockRead-th call only.
    static int checksUntilClock = 0;
    if (--checksUntilClock > 0) return false;
    checksUntilClock = kChecksPerClockRead;
    static long long lastAsked = -kKeyPollMs;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const long long ms = (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
    if (ms - lastAsked < kKeyPollMs) return false;
    lastAsked = ms;
  }
  return FetchByte(0);
}

int ReadKey() {
  if (!ByteAvailable(-1)) {
    ended = true;
    return kEndOfInput;
  }
  int b = TakeByte();
  if (b == kEscape) return ReadAfterEscape();
  return b;
}

void WaitForAnyKey() { (void)ReadKey(); }

std::optional<std::string> ReadLine() {
  std::string line;
  for (;;) {
    int k = ReadKey();
    if (k == kEndOfInput) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (k == '\r' || k == '\n') {
      // A piped CR LF counts as one line end; left in the queue, the LF would give an empty line
      // on the next call.
      if (k == '\r' && !rawMode && ByteAvailable(0) && pending.front() == '\n') TakeByte();
      break;
    }
    if (k == 8 || k == 127) {
      if (!line.empty()) {
        line.pop_back();
        if (WhereX() > 1) {
          GotoXY(WhereX() - 1, WhereY());
          Write(" ");
          GotoXY(WhereX() - 1, WhereY());
        }
      }
      continue;
    }
    if (k < 32 || k > 255) continue;
    line += static_cast<char>(k);
    WriteChar(static_cast<char>(k));
  }
  WriteLn();
  return line;
}

bool InputEnded() { return ended || (scripted && pending.empty()); }
