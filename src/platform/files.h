// Files: text lines, CR LF writing, byte and record files, and DOS names on a POSIX file system.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Turns a DOS name into the path to open here: backslashes become slashes and, when the exact path
// does not exist, each component is matched case-insensitively against its directory. A name that
// matches nothing comes back with its backslashes turned and otherwise as given.
std::string ResolvePath(const std::string& name);

bool FileExists(const std::string& name);
bool DeleteFile(const std::string& name);
// Size in bytes, or -1 when the file cannot be read.
long long FileSize(const std::string& name);

// Reads a text file as lines: CR LF, LF or a lone CR ends a line (CRs before an LF, as in CR CR LF,
// end it once), a last line without an end is kept, and Ctrl-Z (26) ends the file. Lines longer than maxLength are cut. Returns nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadTextLines(const std::string& name, std::size_t maxLength = 255);

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& name);
// Creates (replaces) the file with these bytes; false when it cannot be created or written whole.
bool WriteFileBytes(const std::string& name, const std::vector<std::uint8_t>& bytes);

// Like WriteFileBytes, and the bytes are on the disk (flushed and synced) before it returns true.
bool WriteFileBytesSynced(const std::string& name, const std::vector<std::uint8_t>& bytes);
// Renames a file, replacing a file of the new name in one step; false when it cannot.
bool RenameFile(const std::string& from, const std::string& to);
// Whether new files can be made and files deleted in the directory ("" is the current directory).
bool DirectoryWritable(const std::string& dir);
// Why the file cannot be read, in a few words ("it is a directory", "permission denied", "no such file
// or directory"); empty when it can be opened for reading.
std::string ReadProblem(const std::string& name);
// A write beyond the process's file-size limit fails with an error instead of ending the process.
void IgnoreFileSizeSignal();

// A request file the front end makes to ask a running engine for something, looked for at most every
// 0.1 s: a look is a system call, which at every few shoes of a fast run would take a share of it,
// and a request answered a tenth of a second later is not noticed. The first look is at the first call.
class RequestFileWatch {
 public:
  explicit RequestFileWatch(std::string path = "") : path_(std::move(path)) {}
  // Whether the file is there; false without a look when the last was less than 0.1 s ago, and
  // always false for an empty path.
  bool Present();

 private:
  std::string path_;
  std::int64_t lastLookNs_ = -1;
};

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
