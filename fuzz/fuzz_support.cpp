/*
 * Gives a fuzz target a throwaway directory, its input files and a reset engine, then takes a
 * simulation through load, play and report. FreshDirectory has to come first, because the later
 * steps use names relative to the current directory. The input files follow, and RunCapped plays
 * them. Guarded turns the engine's ProgramEnd into a plain return, so one process can go on to the
 * next input.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/settings_text.h"
#include "config/settings_record.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "core/sim_state.h"
#include "engine/shoe.h"
#include "engine/simulation.h"
#include "engine/statistics.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "run/run_engine.h"
#include "tables/ini_file.h"
#include "tables/playing_variables.h"
#include "tables/table_files.h"
#include "ui/running_screen.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// Empty until the first FreshDirectory call, which is how that function knows the directory has
// still to be made.
std::string workDir;

}  // namespace

void FreshDirectory() {
  if (workDir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "sim-fuzz-XXXXXX").string();
    // mkdtemp writes over the X's in the string's own buffer, so pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    workDir = pattern;
    // The directory goes with the process.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(workDir, ec);
    });
  }
  fs::current_path(workDir);
  // Only the entries go; the directory itself stays, since it is now the current directory.
  for (const auto& entry : fs::directory_iterator(workDir)) fs::remove_all(entry.path());
}

void WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void WriteFile(const std::string& name, const std::string& text) {
  WriteFile(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

const std::string& SourceFile(const std::string& relativePath) {
  static std::map<std::string, std::string> files;
  auto found = files.find(relativePath);
  if (found != files.end()) return found->second;
  std::ifstream in(std::string(SIM_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fuzz: cannot read %s\n", relativePath.c_str());
    std::abort();
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Map nodes do not move when others are added, so references handed out earlier stay valid.
  return files[relativePath] = text.str();
}

void FreshEngine() {
  ResetSimState();
  SetPredefinedPlayingVariables();
  ConsoleInitSilent();
  KeyboardScript("");
}

std::vector<std::uint8_t> SettingsRecordOf(const std::string& settingsText) {
  SettingsRecord record = DefaultSettingsRecord();
  std::vector<SettingsTextError> errors;
  // The text comes from the target, not from the fuzzed bytes, so a refusal aborts at once.
  if (!ApplySettingsText(settingsText, record, errors)) std::abort();
  return SettingsRecordBytes(record);
}

void Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnd&) {
    // A fatal input error or the end of the run: the way the engine stops.
  }
  // Reached after a normal return and after ProgramEnd; another kind of exception leaves the
  // function before this line.
  RemoveCreatedTableFiles();
}

void WriteNewSimulation(const std::vector<std::uint8_t>& record, const std::string& tables,
                        const std::string& counts) {
  WriteFile("Settings.$$$", record.data(), record.size());
  // SCRFILE must name the same file that the next line writes.
  WriteFile("KVT_SC.INI", "SCRFILE = TABLES.TBL\r\nDAS = TRUE\r\nH17 = FALSE\r\nSURRENDER = TRUE\r\n");
  WriteFile("TABLES.TBL", tables);
  WriteFile("COUNTS.DAT", counts);
}

void RunCapped(const std::vector<std::string>& commandLine, int shoes) {
  fs::create_directories("rep");
  fs::create_directories("post");
  FreshEngine();
  SetCommandLine(commandLine);
  const bool resumed = commandLine.size() >= 4;
  Guarded([&] {
    // The entry point and RunEngine, with the shoe limit held down after the load.
    InitPlayingTables();
    ClrScr();
    if (!AllocateResultDist()) ShowNoMemoryForCover();
    ClearStatistics();
    LoadSimulation();
    // The cap counts from the shoes already played: a resume at 500 with shoes = 2 stops at 502. A
    // lower limit from the input is kept.
    const Counter cap = sim.shoesPlayed + shoes;
    if (sim.maxShoes > cap) sim.maxShoes = LongInt(cap);
    StartRoundLoop(resumed);
    RunSimulation();
    WriteRunReport();
  });
}

}  // namespace fuzz
