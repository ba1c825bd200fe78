#include "platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

bool WriteFileBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(ResolvePath(name).c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

std::optional<std::vector<std::string>> ReadTextLines(const std::string& name, std::size_t maxLength) {
  auto bytes = ReadFileBytes(name);
  if (!bytes) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    char ch = static_cast<char>((*bytes)[i]);
    if (ch == 26) break;  // Ctrl-Z ends a DOS text file
    if (ch == '\r' && i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') continue;
    if (ch == '\n') {
      lines.push_back(line.substr(0, maxLength));
      line.clear();
      pending = false;
      continue;
    }
    line += ch;
    pending = true;
  }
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
