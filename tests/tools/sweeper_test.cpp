// What simulate's sweeper keeps of a killed simulate's working directory: whatever the user may
// need, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "simulate/sweeper.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

TEST(Sweeper, KeepsADirectoryThatHoldsWhatTheUserMayNeed) {
  struct Case {
    const char* file;  // the one file of the directory besides the engine's inputs
    bool kept;
  };
  const Case cases[] = {
      {"progress", false},
      {"shard-003/console.log", false},
      {"REPORT.TMP", true},
      {"REPORT.TMP.json", true},
      {"RUN.004.partial", true},
      {"POSTPONE.000", true},
      {"shard-001/POSTPONE.000", true},
      {"START.007", true},
      // Not a state that reads back as ended early: taken for a finished one.
      {"shard-002.state", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir scratch("sweeper_test");
    const fs::path dir = scratch.path() / "work";
    fs::create_directories((dir / c.file).parent_path());
    std::ofstream(dir / "KVT_SC.INI") << "ini\n";
    std::ofstream(dir / c.file) << "bytes\n";
    EXPECT_EQ(HoldsWhatTheUserMayNeed(dir.string()), c.kept);
  }
}
