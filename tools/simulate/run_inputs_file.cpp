/*
 * Builds the JSON text that records what a run was started with, writes it to the work directory
 * and checks such a text when it is read back. RunInputsOfSettings dumps the settings record for
 * RunInputsText, which reads the tables and counts files itself and joins everything in one
 * object. WriteRunInputs stores the text and then names it in the extensions file. The keys
 * RunInputsProblem asks for must stay among those RunInputsText writes.
 */
#include "run_inputs_file.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text.h"
#include "work_dir.h"

namespace {

std::string ReadAll(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // An empty file leaves the input stream good and gives empty text with ok true; a file that
  // cannot be opened sets ok to false.
  ok = bool(in) || in.eof();
  return text.str();
}

}  // namespace

// Gives 64 lower-case digits, two for each of the 32 bytes, or empty text when the digest fails.
std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return "";
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

std::optional<std::string> CountingSystemLine(const std::string& countsText, const std::string& name) {
  std::istringstream lines(countsText);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    // The first word ends at a space, a tab or an opening bracket, so ABC(1 2) is found under abc.
    // The first match wins and keeps its own spacing, less a carriage return.
    const auto end = trimmed.find_first_of(" \t(");
    if (!trimmed.empty() && Upper(trimmed.substr(0, end)) == Upper(Trim(name))) return line;
  }
  return std::nullopt;
}

nlohmann::ordered_json SettingsFields(const std::string& settingsText) {
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  std::istringstream lines(settingsText);
  for (std::string line; std::getline(lines, line);) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = Trim(line.substr(0, eq));
    // A repeated name takes the last value. Values stay text: decks = 6 # shoe gives the string 6.
    if (!name.empty()) fields[name] = Trim(line.substr(eq + 1));
  }
  return fields;
}

std::string RunInputsText(const std::string& settingsDump, const std::string& settingsText,
                          const std::vector<IniVariable>& variables, const std::string& tablesPath,
                          const std::string& countsPath, const std::string& build, std::string& error) {
  bool ok = true;
  const std::string tables = ReadAll(tablesPath, ok);
  if (!ok) {
    error = "cannot read " + tablesPath;
    return "";
  }
  const std::string counts = ReadAll(countsPath, ok);
  if (!ok) {
    error = "cannot read " + countsPath;
    return "";
  }
  nlohmann::ordered_json j;
  j["settings"] = SettingsFields(settingsDump);
  // The settings text as it was given (with the command line's changes), from which a rerun starts.
  if (!settingsText.empty()) j["settingsText"] = settingsText;
  nlohmann::ordered_json ini = nlohmann::ordered_json::object();
  for (const IniVariable& v : variables) ini[v.name] = v.value;
  j["iniVariables"] = ini;
  // The digest covers the bytes as read, so it can differ from a digest of the stored text where
  // the dump below replaces invalid UTF-8.
  j["tables"] = {{"name", std::filesystem::path(tablesPath).filename().string()},
                 {"text", tables},
                 {"sha256", Sha256Hex(tables)}};
  const std::string system = j["settings"].value("systemName", "");
  const auto line = CountingSystemLine(counts, system);
  // A null still counts as present, so RunInputsProblem accepts inputs whose system was not found.
  j["countingSystem"] = line ? nlohmann::ordered_json(*line) : nlohmann::ordered_json(nullptr);
  j["countsFile"] = std::filesystem::path(countsPath).filename().string();
  long long seed = 0;
  // stoll throws on text that does not start with a number and on a number outside long long; both
  // give seed 0, while settings keeps the text.
  try {
    seed = std::stoll(j["settings"].value("randomSeed", "0"));
  } catch (...) {
    seed = 0;
  }
  j["seed"] = seed;
  j["build"] = build;
  // Invalid UTF-8 in a tables file is replaced rather than refused: the text is for reading.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string RunInputsOfSettings(const Options& opt, const SettingsInput& settings,
                                const std::vector<IniVariable>& variables, const std::string& build, std::string& error) {
  // The settings as read, by name, with a payoff the record cannot hold.
  std::string dump = DumpSettingsRecord(settings.record);
  // Added at the end, so that in SettingsFields it replaces any blackjackPays of the dump.
  if (!settings.extras.blackjackPays.empty()) dump += "blackjackPays = " + settings.extras.blackjackPays + "\n";
  return RunInputsText(dump, settings.text, variables, opt.tablesFile, opt.countsFile, build, error);
}

bool WriteRunInputs(const std::string& workDir, const std::string& inputsText, std::string& error) {
  const std::string dir = workDir.empty() || workDir.back() == '/' ? workDir : workDir + "/";
  // The file comes first: if writing it fails, no extension line names it.
  return WriteWholeFile(dir + kRunInputsName, inputsText, error) &&
         AddResultsExtensions(workDir, std::string("runInputs = ") + kRunInputsName + "\n", error);
}

bool AddResultsExtensions(const std::string& workDir, const std::string& lines, std::string& error) {
  const std::string dir = workDir.empty() || workDir.back() == '/' ? workDir : workDir + "/";
  std::ofstream out(dir + "Extensions.$$$", std::ios::binary | std::ios::app);
  // Appends, so lines already there stay. The text in lines must end with a line break, or
  // resultsTwins would run into it.
  out << "# The results twins beside the report.\n" << lines << "resultsTwins = 1\n";
  out.close();
  if (!out) error = "cannot write " + dir + "Extensions.$$$";
  return bool(out);
}

std::string PostponedInputsName(const std::string& extension) { return "POSTPONE." + extension + ".inputs.json"; }

// The old file at path stays untouched until the rename, which swaps in the whole new one. The
// temporary file lies in the same directory because rename cannot cross file systems.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  // write may take only part of the bytes, so done advances by what it took; an interrupted call
  // is repeated.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += std::size_t(n);
  }
  // The bytes must be on disk before the rename, or a crash could leave path naming an incomplete
  // file.
  ok = ok && ::fsync(fd) == 0;
  const int why = errno;
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (ok) {
    // The rename reaches the disk with the directory.
    const std::string dir = std::filesystem::path(path).parent_path().string();
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
    return true;
  }
  error = "cannot write " + path + ": " + std::strerror(why != 0 ? why : errno);
  std::remove(temp.c_str());
  return false;
}

std::string RunInputsProblem(const std::string& inputsText) {
  if (inputsText.empty()) return "it is empty";
  const nlohmann::json inputs = nlohmann::json::parse(inputsText, nullptr, false);
  if (inputs.is_discarded()) return "it is not JSON (cut short or damaged)";
  if (!inputs.is_object()) return "it is not a JSON object";
  // The keys every run's inputs have (docs/results-schema.json).
  for (const char* key : {"settings", "iniVariables", "tables", "countingSystem", "seed"})
    if (!inputs.contains(key)) return std::string("it has no \"") + key + "\"";
  // Relies on the loop above: operator[] on a const object is undefined for a missing key.
  if (!inputs["settings"].is_object() || !inputs["iniVariables"].is_object() || !inputs["tables"].is_object())
    return "its \"settings\", \"iniVariables\" or \"tables\" is not an object";
  return "";
}
