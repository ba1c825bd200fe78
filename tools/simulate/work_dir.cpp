// Files and directories of a run: the fresh working directory, copies into it, the user's report
// and postpone directories, and what the engine left behind.
#include "work_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sweeper.h"

namespace fs = std::filesystem;

namespace {

// The engine keeps file paths in texts of 255 characters; a directory must leave room for the
// file names it puts behind it.
constexpr std::size_t kMaxDirLength = 200;

// Only an absolute TMPDIR counts, as a relative one would change its meaning with the working
// directory; unset, empty or relative gives /tmp.
std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && tmp[0] == '/') return tmp;
  return "/tmp";
}

}  // namespace

// An absolute name replaces dir altogether, as the path operator does.
std::string JoinPath(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

bool MakeWorkDir(std::string& path, std::string& error) {
  std::string pattern = TempRoot() + "/simulate.XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy of
  // the pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    error = "cannot create a working directory in " + TempRoot() + ": " + std::strerror(errno);
    return false;
  }
  path = buffer.data();
  // Swept should this process be killed before it removes the directory itself.
  RemoveAtEnd(path);
  return true;
}

// Errors are dropped, and a directory already gone is not one. The path stays on the sweeper's
// list, which skips directories that no longer exist.
void RemoveWorkDir(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// Returns the complaint, or an empty text when the file is good. stat follows links, so a link to
// a regular file passes.
std::string CheckInputFile(const std::string& path, const std::string& what) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "the " + what + " " + path + " does not exist";
  if (!S_ISREG(st.st_mode)) return "the " + what + " " + path + " is not a file";
  if (::access(path.c_str(), R_OK) != 0) return "the " + what + " " + path + " cannot be read";
  return "";
}

std::string CheckProgram(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "the program " + path + " does not exist";
  if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return "the program " + path + " cannot be run";
  return "";
}

bool CopyFileTo(const std::string& from, const std::string& to, std::string& error) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "cannot copy " + from + " to " + to + ": " + ec.message();
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the last bytes, so a full disk shows in the stream's state only after this;
  // testing earlier could miss it.
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

std::string ReadWholeFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  // Taken right after opening: an empty file is good and gives an empty text, although inserting
  // its empty buffer sets the fail state of text.
  ok = bool(in);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// -1 stands for a size that cannot be had, which keeps it apart from 0, an empty file.
long long SizeOfFile(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(size);
}

bool PrepareDirectory(const std::string& dir, const std::string& what, std::string& absolute, std::string& error) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) {
      error = "cannot create the " + what + " " + dir + ": " + ec.message();
      return false;
    }
  }
  if (!fs::is_directory(dir, ec)) {
    error = "the " + what + " " + dir + " is not a directory";
    return false;
  }
  // Creating a file in a directory takes both write and search permission.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    error = "the " + what + " " + dir + " cannot be written";
    return false;
  }
  // canonical needs an existing path, so it follows the creation. The tests below look at the
  // resolved path, since links can bring in a backslash or more length than dir shows.
  absolute = fs::canonical(dir, ec).string();
  if (ec) {
    error = "the " + what + " " + dir + " cannot be resolved: " + ec.message();
    return false;
  }
  if (absolute.find('\\') != std::string::npos) {
    error = "the " + what + " " + absolute + " holds a backslash, which the engine reads as a separator";
    return false;
  }
  if (absolute.size() > kMaxDirLength) {
    error = "the path of the " + what + " " + absolute + " is longer than " + std::to_string(kMaxDirLength) +
            " characters";
    return false;
  }
  return true;
}

// Takes the regular files directly in dir. lstat does not follow links, so links are left out, as
// are subdirectories; a directory that cannot be read gives an empty snapshot.
DirectorySnapshot TakeSnapshot(const std::string& dir) {
  DirectorySnapshot snapshot;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    FileStamp stamp;
    stamp.size = std::uintmax_t(st.st_size);
    // Seconds and nanoseconds in one number, so that two writes within a second can differ: 2 s
    // and 5 ns make 2000000005.
    stamp.modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    snapshot[it->path().filename().string()] = stamp;
  }
  return snapshot;
}

// Names files that are new or whose stamp differs. A file deleted since before is not named, nor
// is one rewritten with the same size and time.
std::vector<std::string> ChangedFiles(const DirectorySnapshot& before, const DirectorySnapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [name, stamp] : after) {
    const auto old = before.find(name);
    if (old == before.end() || !(old->second == stamp)) changed.push_back(name);
  }
  return changed;
}

std::string RescueFile(const std::string& fromDir, const std::string& name, const std::string& toDir) {
  const fs::path from = fs::path(fromDir) / name;
  const std::string stem = fs::path(name).stem().string();
  const std::string ext = fs::path(name).extension().string();
  std::error_code ec;
  fs::path to = fs::path(toDir) / name;
  // A rename would replace a file already there, so a free name is sought first: "a.txt", then
  // "a-1.txt" up to "a-999.txt". When all are taken, nothing is moved and the result is empty.
  for (int n = 1; fs::exists(to, ec) && n < 1000; ++n) to = fs::path(toDir) / (stem + "-" + std::to_string(n) + ext);
  if (fs::exists(to, ec)) return "";
  fs::rename(from, to, ec);
  if (ec) {  // another file system: copy, then remove the original
    fs::copy_file(from, to, ec);
    if (ec) return "";
    // A failure here is ignored: the copy is complete, so its path is still returned and the
    // original merely stays.
    fs::remove(from, ec);
  }
  return to.string();
}

std::string OwnDirectory(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // A bare name was found through PATH and would resolve against the working directory, so only an
  // argv0 with a slash is used. Success clears ec; otherwise the result is empty.
  if (ec && argv0 != nullptr && std::strchr(argv0, '/') != nullptr) self = fs::canonical(argv0, ec);
  if (ec || self.empty()) return "";
  return self.parent_path().string();
}
