/*
 * Puts the global engine state, console and keyboard into a known condition for a test, and
 * provides temporary directories and readers for files and report lines. The directory classes
 * create their folder in the constructor and delete it in the destructor, so a test's files last
 * as long as the object. The readers return empty results for a file or directory that cannot be
 * opened.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/console.h"
#include "console/keyboard.h"
#include "core/sim_state.h"
#include "engine/shoe.h"
#include "tables/playing_variables.h"

void FreshEngine() {
  ResetSimState();
  ResetDealLimit();
  SetPredefinedPlayingVariables();
  ConsoleInitSilent();
  KeyboardScript("");
}

void StandardDecks(int decks) {
  sim.decks = Byte(decks);
  // The composition is that of one deck, 8 * 4 + 16 + 4 = 52 cards, whatever decks is; only the
  // totals below scale, so 6 decks give 312 cards and 24 aces.
  for (int v = 2; v <= 9; ++v) sim.composition[v] = 4;
  sim.composition[10] = 16;
  sim.composition[11] = 4;
  sim.cardsInShoe = Word(52 * decks);
  sim.acesInShoe = Byte(4 * decks);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  // Empty lines inside the text are kept, but a closing line feed adds none: "a\n\nb\n" gives "a",
  // "" and "b".
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TempDir::TempDir() {
  char buf[PATH_MAX];
  // The old directory must be read before the chdir below, since the destructor returns to it.
  previous_ = getcwd(buf, sizeof buf) ? buf : ".";
  std::string pattern = (std::filesystem::temp_directory_path() / "simtest.XXXXXX").string();
  std::vector<char> tmpl(pattern.begin(), pattern.end());
  tmpl.push_back('\0');
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl.data();
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

TempDir::~TempDir() {
  // Leaves the directory before deleting it. A failed return is ignored, as a destructor should
  // not throw; remove_all takes an error code for the same reason.
  if (chdir(previous_.c_str()) != 0) {
  }
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& contents) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out << contents;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

ScratchDir::ScratchDir(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + ".XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::create_directories(path_ / "tmp");
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code, a directory that cannot be opened gives an end iterator and so no names.
  // The sort is needed because directory order is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> WithoutTimes(std::vector<std::string> lines) {
  std::erase_if(lines, [](const std::string& l) {
    return l.rfind("Simulation started", 0) == 0 || l.rfind("Simulation finished", 0) == 0;
  });
  return lines;
}

long long NumberAfter(const std::vector<std::string>& lines, const std::string& label) {
  for (const auto& line : lines)
    if (line.rfind(label, 0) == 0) return std::atoll(line.c_str() + label.size());
  // The failure is not fatal: the test goes on with -1.
  ADD_FAILURE() << "no line " << label;
  return -1;
}
