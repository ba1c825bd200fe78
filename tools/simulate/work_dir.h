// Files and directories of a run: the fresh working directory, copies into it, the user's report
// and postpone directories, and what the engine left behind.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// dir / name.
std::string JoinPath(const std::string& dir, const std::string& name);

// Creates a fresh, private working directory under the temporary directory, named to the sweeper
// (sweeper.h), which removes it if this process is killed and it holds nothing the user may need.
bool MakeWorkDir(std::string& path, std::string& error);
// Removes the working directory and the files in it.
void RemoveWorkDir(const std::string& path);

// Empty text when path is a regular file that can be read, otherwise what is wrong with it.
std::string CheckInputFile(const std::string& path, const std::string& what);
// Empty text when path is a program that can be run, otherwise what is wrong with it.
std::string CheckProgram(const std::string& path);

bool CopyFileTo(const std::string& from, const std::string& to, std::string& error);
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);
// A whole file's bytes; ok says whether it could be opened.
std::string ReadWholeFile(const std::string& path, bool& ok);
long long SizeOfFile(const std::string& path);

// Makes dir (and its parents) when it does not exist; then sets absolute to its absolute path.
// Fails with a message when it is not a writable directory or its path cannot be given to the
// engine.
bool PrepareDirectory(const std::string& dir, const std::string& what, std::string& absolute, std::string& error);

// The regular files of a directory with their size and modification time, to tell afterwards
// which files a run wrote.
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const FileStamp&) const = default;
};
using DirectorySnapshot = std::map<std::string, FileStamp>;
DirectorySnapshot TakeSnapshot(const std::string& dir);
// Names of files that are new or changed in after, in name order.
std::vector<std::string> ChangedFiles(const DirectorySnapshot& before, const DirectorySnapshot& after);

// Moves the file name of dir fromDir into toDir under the same name, or, when that name is taken,
// under the name with "-1", "-2", ... before its extension. Returns the new path, or an empty
// text when it could not be moved.
std::string RescueFile(const std::string& fromDir, const std::string& name, const std::string& toDir);

// The directory of the running program.
std::string OwnDirectory(const char* argv0);
