// Helpers shared by the tests: a fresh state, a silent console, scripted keys, temporary directories.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// Resets the state and the playing variables, silences the console and gives the keyboard no keys.
void FreshEngine();

// A shoe of standard decks: 4 cards of each value, 16 tens, in sim's rule fields.
void StandardDecks(int decks);

// Text split at line feeds; a last line without one is kept.
std::vector<std::string> SplitLines(const std::string& text);

// A temporary directory that becomes the current directory for the test's lifetime.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file inside the directory.
  void Write(const std::string& name, const std::string& contents) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

// A fresh temporary directory named after stem, with an empty "tmp" folder inside for the programs'
// working files; removed with all it holds. Unlike TempDir it leaves the current directory alone.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& stem);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The names of the entries of a directory, sorted; empty when it cannot be read.
std::vector<std::string> FilesIn(const std::string& dir);

// A whole file's bytes; empty when it cannot be read.
std::string FileText(const std::string& path);

// Lines of a file with CR LF or LF line ends.
std::vector<std::string> FileLines(const std::string& path);

// Report lines without the two lines that tell when the simulation started and finished.
std::vector<std::string> WithoutTimes(std::vector<std::string> lines);

// The number after the label on the first line that begins with it; fails the test when no line does.
long long NumberAfter(const std::vector<std::string>& lines, const std::string& label);
