/*
 * Reads, writes and checks files under names that may hold backslashes or differ from the disk in
 * letter case; most functions pass the name through ResolvePath first. Failures come back as
 * false, -1, nullopt or a message. TextFileWriter collects write errors in ok_ until Close returns
 * them, so a caller learns whether the text was written from Close, not from Write.
 */
#include "platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Finds an entry of dir whose name equals part ignoring case.
std::optional<std::string> MatchInDirectory(const std::string& dir, const std::string& part) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, part.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

// Walks the path part by part, keeping a part that exists as spelled and replacing another by an
// entry that matches it ignoring case. With Data/Rules.txt on disk, data\RULES.TXT first becomes
// data/RULES.TXT, then Data/, then Data/Rules.txt. If a part has no match, the whole name comes
// back with just its slashes changed, so a file about to be created keeps the spelling given.
std::string ResolvePath(const std::string& name) {
  std::string path = name;
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  if (path.empty() || PathExists(path)) return path;

  std::string resolved;
  std::size_t pos = 0;
  if (path[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    if (!part.empty()) {
      std::string candidate = resolved + part;
      if (!PathExists(candidate) && part != "." && part != "..") {
        std::string dir = resolved.empty() ? "." : resolved;
        auto match = MatchInDirectory(dir, part);
        if (!match) return path;
        candidate = resolved + *match;
      }
      resolved = candidate;
      if (next < path.size()) resolved += '/';
    }
    pos = next + 1;
  }
  return resolved;
}

bool FileExists(const std::string& name) {
  struct stat st {};
  return ::stat(ResolvePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteFile(const std::string& name) { return ::unlink(ResolvePath(name).c_str()) == 0; }

long long FileSize(const std::string& name) {
  struct stat st {};
  if (::stat(ResolvePath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& name) {
  std::FILE* f = std::fopen(ResolvePath(name).c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread returns 0 at the end and on an error alike; ferror tells them apart, so a partial read
  // is not passed off as the file.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

bool WriteFileBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(ResolvePath(name).c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a failed write; it also flushes, so a full disk
  // may show up only here.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

bool WriteFileBytesSynced(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(ResolvePath(name).c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fflush must precede fsync: it hands the buffered bytes to the kernel, and fsync can push only
  // those to the disk.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(::fileno(f)) == 0 && ok;
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

bool RenameFile(const std::string& from, const std::string& to) {
  std::string target = to;
  for (char& ch : target)
    if (ch == '\\') ch = '/';
  // An existing file is replaced under its spelling on disk, rather than joined by a second one in
  // another letter case.
  if (FileExists(to)) target = ResolvePath(to);
  return std::rename(ResolvePath(from).c_str(), target.c_str()) == 0;
}

bool DirectoryWritable(const std::string& dir) {
  const std::string path = dir.empty() ? "." : ResolvePath(dir);
  return ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string ReadProblem(const std::string& name) {
  const std::string path = ResolvePath(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "it is a directory";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::strerror(errno);
  char byte;
  // Reading nothing without an error means an empty file, which counts as readable.
  const bool readable = std::fread(&byte, 1, 1, f) == 1 || std::ferror(f) == 0;
  // Saved first because fclose may change errno.
  const int error = errno;
  std::fclose(f);
  if (!readable) return std::strerror(error);
  return "";
}

// With the signal ignored, a write past the file size limit fails with an error the writers can
// return, instead of ending the process.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::optional<std::vector<std::string>> ReadTextLines(const std::string& name, std::size_t maxLength) {
  auto bytes = ReadFileBytes(name);
  if (!bytes) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    char ch = static_cast<char>((*bytes)[i]);
    if (ch == 26) break;  // Ctrl-Z ends a DOS text file
    if (ch == '\r') {
      // CRs followed by an LF are one line end with it; a CR followed by anything else ends its line.
      std::size_t j = i;
      while (j + 1 < bytes->size() && (*bytes)[j + 1] == '\r') ++j;
      // Skips to the last CR, and the LF after it then ends the line. Without an LF each CR ends a
      // line: a, CR, CR, b gives "a", an empty line and "b".
      if (j + 1 < bytes->size() && (*bytes)[j + 1] == '\n') {
        i = j;
        continue;
      }
      ch = '\n';
    }
    if (ch == '\n') {
      lines.push_back(line.substr(0, maxLength));
      line.clear();
      pending = false;
      continue;
    }
    line += ch;
    pending = true;
  }
  // Keeps a last line that has no line end; a text that closes with one gains no empty line.
  if (pending) lines.push_back(line.substr(0, maxLength));
  return lines;
}

TextFileWriter::~TextFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextFileWriter::Create(const std::string& name) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(ResolvePath(name).c_str(), "wb");
  ok_ = file_ != nullptr;
  return ok_;
}

void TextFileWriter::Write(const std::string& text) {
  if (file_ == nullptr) {
    ok_ = false;
    return;
  }
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) ok_ = false;
}

void TextFileWriter::WriteLn(const std::string& text) { Write(text + "\r\n"); }

bool TextFileWriter::Close() {
  // Also reached by a second Close, which repeats the result so far.
  if (file_ == nullptr) return ok_;
  if (std::fclose(file_) != 0) ok_ = false;
  file_ = nullptr;
  return ok_;
}

std::string WithTrailingSeparator(const std::string& dir) {
  if (dir.empty()) return dir;
  char last = dir.back();
  if (last == '/' || last == '\\') return dir;
  return dir + "/";
}

bool RequestFileWatch::Present() {
  if (path_.empty()) return false;
  constexpr std::int64_t kBetweenLooksNs = 100'000'000;
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // Within 100 ms of the last look the answer is false even if the file is there, so callers have
  // to keep polling. A negative lastLookNs_ lets the look go ahead at once.
  if (lastLookNs_ >= 0 && now - lastLookNs_ < kBetweenLooksNs) return false;
  lastLookNs_ = now;
  // The path is the front end's own, taken as it is: no search for another letter case.
  return ::access(path_.c_str(), F_OK) == 0;
}
