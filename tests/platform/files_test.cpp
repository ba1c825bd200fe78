/*
 * Runs the file helpers on real files in a directory that each test makes first, since the tests
 * name their files relative to it. Text is read by lines, names are found whatever their case, and
 * what the writers produce is read back byte for byte. Reads that can fail are asserted before the
 * result is dereferenced.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

TEST(ReadTextLines, LineEndsCtrlZAndCut) {
  TempDir dir;
  dir.Write("a.txt", "one\r\ntwo\nthree");
  auto lines = ReadTextLines("a.txt");
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"one", "two", "three"}));

  // The empty line between two CR LF pairs stays an element; Ctrl-Z straight after a line end adds
  // none.
  std::string ended = "x\r\n\r\ny\r\n";
  ended += '\x1a';  // Ctrl-Z: the rest is not read
  ended += "lost\r\n";
  dir.Write("b.txt", ended);
  lines = ReadTextLines("b.txt");
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"x", "", "y"}));

  std::string longLine(300, 'a');
  longLine += '\n';
  dir.Write("c.txt", longLine);
  lines = ReadTextLines("c.txt");
  ASSERT_TRUE(lines);
  EXPECT_EQ((*lines)[0].size(), 255u);

  EXPECT_FALSE(ReadTextLines("missing.txt"));
}

TEST(ReadTextLines, LoneCrAndCrCrLfEndLines) {
  TempDir dir;
  // CRs running into an LF make one line end, so a\r\r\r\nb is two lines; without the LF each CR
  // ends one, so a\r\rb has an empty line between.
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\r\ntwo\r\r\n", {"one", "two"}},
      {"one\rtwo\rthree", {"one", "two", "three"}},
      {"a\r\r\r\nb\r\n\r\nc", {"a", "b", "", "c"}},
      {"a\r\rb\r", {"a", "", "b"}},
      {"\r", {""}},
  };
  for (const auto& c : cases) {
    dir.Write("t.txt", c.text);
    auto lines = ReadTextLines("t.txt");
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, c.lines) << c.text;
  }
}

TEST(ResolvePath, BackslashesAndCaseInsensitiveComponents) {
  TempDir dir;
  std::filesystem::create_directory("Tables");
  dir.Write("Tables/BasicMulti.txt", "x");
  EXPECT_EQ(ResolvePath("TABLES\\BASICMULTI.TXT"), "Tables/BasicMulti.txt");
  EXPECT_TRUE(FileExists("tables/basicmulti.TXT"));
  EXPECT_EQ(FileSize("TABLES\\BASICMULTI.TXT"), 1);
  // With nothing to match, the name keeps its case and only the backslash is turned.
  EXPECT_EQ(ResolvePath("NOPE\\X.TXT"), "NOPE/X.TXT");
  EXPECT_FALSE(FileExists("NOPE\\X.TXT"));
  EXPECT_TRUE(DeleteFile("tables\\basicmulti.txt"));
  EXPECT_FALSE(FileExists("Tables/BasicMulti.txt"));
}

TEST(TextFileWriter, CrLfLinesAndFailureReported) {
  TempDir dir;
  TextFileWriter w;
  ASSERT_TRUE(w.Create("r.txt"));
  w.WriteLn("a");
  w.Write("b");
  w.WriteLn();
  EXPECT_TRUE(w.Close());
  EXPECT_EQ(dir.Read("r.txt"), "a\r\nb\r\n");
  // After a failed Create a write must be harmless and leave ok() false.
  TextFileWriter bad;
  EXPECT_FALSE(bad.Create("no-such-dir/r.txt"));
  bad.WriteLn("x");
  EXPECT_FALSE(bad.ok());
}

TEST(ByteFiles, WriteReadSize) {
  TempDir dir;
  std::vector<std::uint8_t> bytes = {0, 1, 157, 255};
  ASSERT_TRUE(WriteFileBytes("rec.bin", bytes));
  EXPECT_EQ(FileSize("rec.bin"), 4);
  auto back = ReadFileBytes("rec.bin");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, bytes);
}
