/*
 * Runs a program as a child whose standard streams are scratch files instead of pipes, so the
 * parent can wait first and read the output afterwards, however long it is. The main overload
 * prepares files, arguments and environment, forks, then gathers exit status and text; the other
 * one wraps it for callers with only stdin text. A failure to set up, fork or wait returns the
 * untouched result, with status -1.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace {

// A temporary file outside the program's directory; removed when the run is over.
struct ScratchFile {
  std::string path;
  ScratchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "simrun.XXXXXX").string();
    // mkstemp fills in the X's in place; on failure path stays empty, which RunProgram tests for
    // and the destructor skips.
    int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      close(fd);
      path = pattern;
    }
  }
  ~ScratchFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
  bool Write(const std::string& text) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    return std::fclose(f) == 0;
  }
  std::string Read() const {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text;
  }
};

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    bool replaced = false;
    // The comparison runs through the '=', so a setting TMP=/x replaces TMP but leaves TMPDIR.
    // Each setting must contain an '='.
    for (const auto& s : settings)
      if (var.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(var);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, const ProgramInput& input) {
  ProgramResult result;
  ScratchFile in, out, err;
  if (in.path.empty() || out.path.empty() || err.path.empty() || !in.Write(input.stdinText)) return result;

  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<std::string> env = ChildEnvironment(input.env);
  // These pointers refer into words and env, which must stay unchanged until execve.
  std::vector<char*> argv, envp;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int fin = open(in.path.c_str(), O_RDONLY);
    const int fout = open(out.path.c_str(), O_WRONLY | O_TRUNC);
    // One shared descriptor means one file offset, so stdout and stderr follow each other instead
    // of overwriting.
    const int ferr = input.separateErrors ? open(err.path.c_str(), O_WRONLY | O_TRUNC) : fout;
    if (fin < 0 || fout < 0 || ferr < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(fin, 0);
    dup2(fout, 1);
    dup2(ferr, 2);
    // PATH is not searched, and after the chdir a relative program path is resolved against dir.
    execve(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and the buffered output that fork copied from the test.
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.output = out.Read();
  if (input.separateErrors) result.errors = err.Read();
  return result;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, const std::string& stdinText) {
  ProgramInput input;
  input.stdinText = stdinText;
  return RunProgram(program, args, dir, input);
}

std::string ReportWrittenTo(const std::string& output) {
  const std::string marker = "simulate: report written to ";
  const auto at = output.rfind(marker);
  if (at == std::string::npos) return "";
  const auto from = at + marker.size();
  // Without a line feed the count is huge and substr stops at the end of the text.
  return output.substr(from, output.find('\n', from) - from);
}
