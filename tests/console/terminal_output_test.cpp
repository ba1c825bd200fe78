// The console on a real terminal (a pseudo-terminal): the escape sequences it sends, played back by
// a small terminal model, show the same screen as the console's own model, and a drawn screen has
// reached the terminal whenever the program looks at the keyboard or ends.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "core/sim_state.h"
#include "support/test_support.h"
#include "ui/running_screen.h"

namespace {

// What a terminal shows after a stream of bytes: the sequences the console uses (cursor position,
// erase of the screen, colours), carriage return, line feed with scrolling at the last row.
struct TerminalModel {
  struct Cell {
    char ch = ' ';
    int fg = kLightGray, bg = kBlack;
  };
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};
  int row = 1, col = 1, fg = kLightGray, bg = kBlack;

  // ANSI colour numbers 0..7 are red-green-blue bits; the text palette's are blue-green-red.
  static int Palette(int ansi) {
    static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return map[ansi & 7];
  }
  void LineFeed() {
    if (row < kScreenRows) {
      ++row;
      return;
    }
    for (int y = 0; y + 1 < kScreenRows; ++y) cells[y] = cells[y + 1];
    cells[kScreenRows - 1].fill(Cell{' ', fg, bg});
  }
  void Sequence(const std::string& params, char final) {
    if (!params.empty() && params[0] == '?') return;  // cursor shown, alternate screen
    std::vector<int> n;
    std::size_t at = 0;
    while (at <= params.size()) {
      const std::size_t end = std::min(params.find(';', at), params.size());
      n.push_back(end > at ? std::atoi(params.substr(at, end - at).c_str()) : 0);
      at = end + 1;
    }
    if (final == 'H') {
      row = n[0] > 0 ? n[0] : 1;
      col = n.size() > 1 && n[1] > 0 ? n[1] : 1;
    } else if (final == 'J' && n[0] == 2) {
      for (auto& r : cells) r.fill(Cell{' ', fg, bg});
    } else if (final == 'm') {
      for (int v : n) {
        if (v == 0) fg = kLightGray, bg = kBlack;
        else if (v >= 30 && v <= 37) fg = Palette(v - 30);
        else if (v >= 90 && v <= 97) fg = Palette(v - 90) + 8;
        else if (v >= 40 && v <= 47) bg = Palette(v - 40);
        else if (v >= 100 && v <= 107) bg = Palette(v - 100) + 8;
      }
    }
  }
  void Play(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
        if (j < bytes.size()) Sequence(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j;
      } else if (c == '\r') {
        col = 1;
      } else if (c == '\n') {
        LineFeed();
      } else if (c >= 32 && c < 127) {
        if (col > kScreenCols) {  // the wrap a terminal makes at the next character
          col = 1;
          LineFeed();
        }
        cells[row - 1][col - 1] = Cell{static_cast<char>(c), fg, bg};
        ++col;
      }
    }
  }
  std::string Text(int x, int y, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += cells[y - 1][x - 1 + i].ch;
    return s;
  }
};

// A pseudo-terminal as the program's stdin and stdout while a test draws; what the program sent is
// read from its other side.
class TerminalSession {
 public:
  TerminalSession() {
    std::fflush(stdout);
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    savedIn_ = ::dup(0);
    savedOut_ = ::dup(1);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::close(slave);
    ok_ = true;
  }
  ~TerminalSession() {
    Close();
    if (master_ >= 0) ::close(master_);
  }
  bool ok() const { return ok_; }
  // Everything the terminal has been sent so far, waiting until nothing more comes for a while.
  std::string Received() {
    std::string bytes;
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, 300) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }
  void Type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
  // The test's own stdin and stdout back; the terminal's side stays readable.
  void Close() {
    if (savedOut_ >= 0) {
      ::dup2(savedIn_, 0);
      ::dup2(savedOut_, 1);
      ::close(savedIn_);
      ::close(savedOut_);
      savedIn_ = savedOut_ = -1;
    }
  }
 private:
  int master_ = -1, savedIn_ = -1, savedOut_ = -1;
  bool ok_ = false;
};

// The console's model, cell by cell, against the terminal: every character and background, and the
// colour of every character that is not a blank. With shift 1 the terminal has scrolled once: its
// row y shows the model's row y + 1.
void ExpectTerminalShowsModel(const TerminalModel& t, int shift = 0) {
  for (int y = 1; y + shift <= kScreenRows; ++y)
    for (int x = 1; x <= kScreenCols; ++x) {
      const ScreenCell& want = ScreenAt(x, y + shift);
      const TerminalModel::Cell& got = t.cells[y - 1][x - 1];
      ASSERT_EQ(got.ch, want.ch) << "row " << y << ", column " << x;
      ASSERT_EQ(got.bg, want.bg) << "background at row " << y << ", column " << x;
      if (want.ch != ' ') {
        ASSERT_EQ(got.fg, want.fg) << "colour at row " << y << ", column " << x;
      }
    }
}

// The banner as the terminal shows it: a few of its texts in their colours on blue, and the cursor
// at the start of row 24.
void ExpectBannerOnTerminal(const TerminalModel& t) {
  EXPECT_EQ(t.Text(11, 3, 15), "T A R V O L E N");
  EXPECT_EQ(t.cells[2][10].fg, kYellow);
  EXPECT_EQ(t.Text(29, 9, 23), "A SIMULATION IS RUNNING");
  EXPECT_EQ(t.cells[8][28].fg, kLightGreen);
  EXPECT_EQ(t.Text(22, 22, 5), "\"ESC\"");
  EXPECT_EQ(t.cells[21][21].fg, kWhite);
  EXPECT_EQ(t.cells[21][22].fg, kLightRed);
  EXPECT_EQ(t.Text(22, 23, 31), "(KVT asks you for confirmation)");
  for (const auto& row : t.cells)
    for (const auto& cell : row) ASSERT_EQ(cell.bg, kBlue);
  EXPECT_EQ(t.row, 24);
  EXPECT_EQ(t.col, 1);
}

// The places where the program looks at the keyboard; each finds the banner drawn just before it
// already on the terminal.
struct KeyboardLook {
  const char* name;
  std::string typedFirst;  // keys typed before the banner is drawn
  std::function<int()> look;
  int expected;
};

}  // namespace

TEST(TerminalOutput, TheBannerIsOnTheTerminalWhenTheKeyboardIsAsked) {
  const std::vector<KeyboardLook> looks = {
      {"the check between shoes", "", [] { return int(KeyPressedLately()); }, 0},
      {"a test for a waiting key", "", [] { return int(KeyPressed()); }, 0},
      {"a read of a key typed earlier", "x", [] { return ReadKey(); }, 'x'},
  };
  for (const KeyboardLook& k : looks) {
    SCOPED_TRACE(k.name);
    ResetSimState();
    TerminalSession terminal;
    ASSERT_TRUE(terminal.ok());
    ConsoleInit();
    if (!k.typedFirst.empty()) terminal.Type(k.typedFirst);
    ShowRunningScreen();
    const int got = k.look();
    const std::string bytes = terminal.Received();
    ConsoleRestore();
    terminal.Close();
    EXPECT_EQ(got, k.expected);
    TerminalModel shown;
    shown.Play(bytes);
    ExpectBannerOnTerminal(shown);
    ExpectTerminalShowsModel(shown);
  }
}

TEST(TerminalOutput, TheEndOfTheProgramSendsWhatWasDrawn) {
  ResetSimState();
  TerminalSession terminal;
  ASSERT_TRUE(terminal.ok());
  ConsoleInit();
  ShowRunningScreen();
  ConsoleRestore();  // without a look at the keyboard
  const std::string bytes = terminal.Received();
  terminal.Close();
  TerminalModel shown;
  shown.Play(bytes);
  // The restore ends with a line feed at the last row: the screen has moved up by one.
  EXPECT_EQ(shown.Text(29, 8, 23), "A SIMULATION IS RUNNING");
  EXPECT_EQ(shown.Text(1, 25, kScreenCols), std::string(kScreenCols, ' '));
  ExpectTerminalShowsModel(shown, 1);
}

TEST(TerminalOutput, TheInterruptQuestionIsShownBeforeItsAnswerIsRead) {
  ResetSimState();
  TerminalSession terminal;
  ASSERT_TRUE(terminal.ok());
  ConsoleInit();
  ShowRunningScreen();
  ClrScr();
  terminal.Type("c");
  const char answer = ConfirmInterrupt();  // the question, "c", and the banner drawn again
  const bool keyLeft = KeyPressed();
  const std::string bytes = terminal.Received();
  ConsoleRestore();
  terminal.Close();
  EXPECT_EQ(answer, 'c');
  EXPECT_FALSE(keyLeft);
  const std::size_t question = bytes.find("Are you sure you want to interrupt the simulation?");
  ASSERT_NE(question, std::string::npos);
  EXPECT_LT(question, bytes.rfind("A SIMULATION IS RUNNING"));
  TerminalModel shown;
  shown.Play(bytes);
  ExpectBannerOnTerminal(shown);
  ExpectTerminalShowsModel(shown);
}
