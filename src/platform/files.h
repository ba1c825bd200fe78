// Files: text lines, CR LF writing, byte and record files, and DOS names on a POSIX file system.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Turns a DOS name into the path to open here: backslashes become slashes and, when the exact path
// does not exist, each component is matched case-insensitively against its directory. A name that
// matches nothing comes back with its backslashes turned and otherwise as given.
std::string ResolvePath(const std::string& name);

bool FileExists(const std::string& name);
bool DeleteFile(const std::string& name);
// Size in bytes, or -1 when the file cannot be read.
long long FileSize(const std::string& name);

// Reads a text file as lines: CR LF or LF line ends, a last line without an end, and Ctrl-Z (26)
// ending the file. Lines longer than maxLength are cut. Returns nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadTextLines(const std::string& name, std::size_t maxLength = 255);

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& name);
// Creates (replaces) the file with these bytes; false when it cannot be created or written whole.
bool WriteFileBytes(const std::string& name, const std::vector<std::uint8_t>& bytes);

// A text file written line by line with CR LF line ends. Every write reports failure through ok().
class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  bool Create(const std::string& name);  // replaces an existing file
  void Write(const std::string& text);
  void WriteLn(const std::string& text = "");
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  bool ok() const { return ok_; }

 private:
  std::FILE* file_ = nullptr;
  bool ok_ = true;
};

// A directory taken from the command line: a separator is appended unless it ends in "/" or "\".
std::string WithTrailingSeparator(const std::string& dir);
