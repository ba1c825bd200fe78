// Helpers shared by the tests: a fresh state, a silent console, scripted keys, temporary directories.
#pragma once
#include <string>
#include <vector>

// Resets the state and the playing variables, silences the console and gives the keyboard no keys.
void FreshEngine();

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

// Lines of a file with CR LF or LF line ends.
std::vector<std::string> FileLines(const std::string& path);
