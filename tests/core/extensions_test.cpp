/*
 * Checks that the extensions file and the run inputs file an extension names are deleted once
 * read, and that an error text names the file at fault. An empty returned string means success.
 * The loaded values are shared state that outlives a test, hence the resets at the end.
 */
#include <gtest/gtest.h>

#include "core/extensions.h"
#include "core/run_inputs.h"
#include "platform/files.h"
#include "support/test_support.h"

TEST(LoadExtensions, ReadsNamesAndValuesThenDeletesTheFile) {
  TempDir dir;
  // A CR before the line end, a blank line and # comments must not make the load fail.
  dir.Write(kExtensionsFile, "# shard mode\r\nshard = 2/4   # third of four\n\ngenerator=philox\nshard = 3/4\n");
  EXPECT_EQ(LoadExtensions(), "");
  EXPECT_EQ(ExtensionValue("generator").value_or(""), "philox");
  EXPECT_EQ(ExtensionValue("shard").value_or(""), "3/4");  // the last line of a name counts
  EXPECT_FALSE(ExtensionValue("stateFile").has_value());
  EXPECT_FALSE(FileExists(kExtensionsFile));
}

TEST(LoadExtensions, NoFileMeansNoExtensions) {
  TempDir dir;
  // The entry set beforehand shows that a load without a file empties the list.
  SetExtensions({{"shard", "1/2", 1}});
  EXPECT_EQ(LoadExtensions(), "");
  EXPECT_TRUE(Extensions().empty());
}

TEST(LoadExtensions, ALineWithoutANameIsRefusedAndNamed) {
  TempDir dir;
  for (const char* text : {"shard 2/4\n", "ok = 1\n = 2\n"}) {
    dir.Write(kExtensionsFile, text);
    const std::string error = LoadExtensions();
    EXPECT_NE(error.find(kExtensionsFile), std::string::npos) << text;
    EXPECT_NE(error.find(text[0] == 's' ? ":1:" : ":2:"), std::string::npos) << error;
  }
  SetExtensions({});
}

TEST(LoadRunInputs, TakesTheNamedFileWhole) {
  TempDir dir;
  dir.Write("RUN.JSN", "{\"a\": 1}\n");
  SetExtensions({{"runInputs", "RUN.JSN", 1}});
  EXPECT_EQ(LoadRunInputs(), "");
  // The final newline is kept.
  EXPECT_EQ(runInputsText, "{\"a\": 1}\n");
  EXPECT_FALSE(FileExists("RUN.JSN"));
  SetExtensions({{"runInputs", "MISSING.JSN", 1}});
  EXPECT_NE(LoadRunInputs().find("MISSING.JSN"), std::string::npos);
  SetExtensions({});
  runInputsText.clear();
}
