#include "intake/tic_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"

namespace kavren {
namespace {

using testing::ScratchDir;
using testing::writeFile;

class TicReaderTest : public ::testing::Test {
 protected:
  void tic(const std::string& name, const std::string& bytes) {
    writeFile(scratch / "tic/" + name, bytes);
  }

  // The one record of a directory holding a single TIC file.
  DescriptionRecord only(const std::string& bytes) {
    // Writing the same name again replaces the previous case's file, so the directory still holds
    // one file however often this is called.
    tic("ONE.TIC", bytes);
    DescriptionList list;
    scanTicDirectory(ticDir, list);
    EXPECT_EQ(list.count(), 1u);
    return list.begin()->second;
  }

  ScratchDir scratch;
  // Initialised from scratch, which must therefore stay declared above it.
  Text ticDir = Text(scratch / "tic");
  DescriptionList tics;
};

std::vector<std::string> linesOf(const DescriptionRecord& record) {
  std::vector<std::string> lines;
  for (const Text& line : record.description) lines.push_back(line.str());
  return lines;
}

// A keyword counts as the first word of its line, in any case; the rest of the line is its
// value, whatever it says.
TEST_F(TicReaderTest, KeywordsBeginTheirLines) {
  struct Case {
    std::string tic;
    std::string fileName;
    std::vector<std::string> description;
  };
  const std::string longLine(300, 'x');
  const std::vector<Case> cases = {
      {"File NEWPROG.ZIP\r\nDesc New program, version 2\r\n",
       "NEWPROG.ZIP",
       {"New program, version 2"}},
      {"file newprog.zip\r\nDesc:   Great tool  \r\n", "NEWPROG.ZIP", {"Great tool"}},
      {"  File A.ZIP\r\n\tDesc indented\r\n", "A.ZIP", {"indented"}},
      {"To Sysop, File keeper\r\nFile A.ZIP\r\nCreated by the Desc maker\r\n", "A.ZIP", {}},
      {"File A.ZIP\r\nDesc file of the desc\r\nLdesc This file is fast\r\n",
       "A.ZIP",
       {"file of the desc"}},
      {"Desc one\r\nFile A.ZIP\r\nDesc two\r\nFile B.ZIP\r\n", "B.ZIP", {"two"}},
      // DESC or FILE at the end of its line says nothing; the next line is one of its own.
      {"Desc\r\nfile of the week\r\n", "OF", {}},
      {"File A.ZIP\r\nFile\r\nB.ZIP\r\n", "", {}},
      // Without a DESC that says something, the LDESC lines as they stand after the keyword's
      // separator, those that say nothing left out.
      {"Ldesc This file is fast\r\nLdesc A short desc here\r\n",
       "",
       {"This file is fast", "A short desc here"}},
      {"File A.ZIP\r\nDesc  \r\nLDesc   Features:\r\nLDesc\r\nLDesc \r\nLDesc  - fast  \r\n",
       "A.ZIP",
       {"  Features:", " - fast  "}},
      {"LDesc long\r\nDesc short\r\nLDesc more\r\n", "", {"short"}},
      {"Desc " + longLine + "\r\nFile A.ZIP\r\n", "A.ZIP", {longLine.substr(0, 255)}},
      {"LDesc " + longLine + "\r\nFile A.ZIP\r\n", "A.ZIP", {longLine.substr(0, 255)}},
      {"File C:\\NEW.ZIP\r\n", "C", {}},
      {"File NEW,ZIP\r\n", "NEW", {}},
      {"File VeryLongName.zip\r\n", "VERYLONGNAME", {}},
      // CR LF, CR and LF each end a line, also side by side in one file.
      {"File A.ZIP\nDesc New one\nFile B.ZIP\n", "B.ZIP", {"New one"}},
      {"File A.ZIP\r\nDesc One\nFile B.ZIP\r\n", "B.ZIP", {"One"}},
      {"Desc Old Mac\rFile A.ZIP\r", "A.ZIP", {"Old Mac"}},
      {"Area FIDO\r\nOrigin 2:5020/1\r\n", "", {}},
      {"", "", {}},
      {std::string("\0\x1a\xff FILE\r\r\nfile \x80\0\x1a\r\nLDesc \0\xff", 29),
       std::string("\x80\0\x1a", 3),
       {std::string("\0\xff", 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tic);
    DescriptionRecord record = only(c.tic);
    EXPECT_EQ(record.sourceName, "ONE.TIC");
    EXPECT_EQ(record.fileName.str(), c.fileName);
    EXPECT_EQ(linesOf(record), c.description);
    EXPECT_FALSE(record.used);
  }
}

// As much of a long description is kept as of a FILE_ID.DIZ, a line end counted as a byte.
TEST_F(TicReaderTest, LongDescriptionIsKeptAsFarAsADescriptionFileIsRead) {
  std::string bytes = "File A.ZIP\r\n";
  for (int i = 0; i < 700; ++i)
    bytes += testing::numbered("LDesc ", 100'000 + i, std::string(93, '.')) + "\r\n";
  const std::vector<std::string> lines = linesOf(only(bytes));
  ASSERT_EQ(lines.size(), 655u);  // of 100 bytes each
  EXPECT_EQ(lines.back(), testing::numbered("", 100'654, std::string(93, '.')));
}

TEST_F(TicReaderTest, NothingCarriesOverBetweenFiles) {
  tic("A.TIC", "File FULL.ZIP\r\nDesc Full\r\n");
  tic("B.TIC", "Area FIDO\r\n");
  scanTicDirectory(ticDir, tics);

  ASSERT_EQ(tics.count(), 2u);
  const DescriptionRecord& empty = tics.begin()->second;
  EXPECT_EQ(empty.sourceName, "B.TIC");
  EXPECT_EQ(empty.fileName, "");
  EXPECT_TRUE(empty.description.empty());
  EXPECT_EQ(tics.find("FULL.ZIP")->sourceName, "A.TIC");
}

TEST_F(TicReaderTest, FirstFileFoundAnnouncesAFile) {
  tic("B.TIC", "File SAME.ZIP\r\nDesc from b\r\n");
  tic("A.TIC", "File SAME.ZIP\r\nDesc from a\r\n");
  scanTicDirectory(ticDir, tics);

  ASSERT_EQ(tics.count(), 1u);
  EXPECT_EQ(linesOf(*tics.find("SAME.ZIP")), std::vector<std::string>{"from a"});
}

TEST_F(TicReaderTest, OnlyVisibleTicFilesAreReadUnderTheirOwnNames) {
  tic("lower.tic", "File LOWER.ZIP\r\n");
  tic("Announcement-7.tic", "File LONG.ZIP\r\n");
  tic(".HIDDEN.TIC", "File HIDDEN.ZIP\r\n");
  tic("NOTE.TXT", "File NOTE.ZIP\r\n");
  testing::makeDirectories(scratch / "tic/DIR.TIC");
  scanTicDirectory(ticDir, tics);

  ASSERT_EQ(tics.count(), 2u);
  EXPECT_EQ(tics.find("LOWER.ZIP")->sourceName, "lower.tic");
  // The source name is held to 12 characters, which is just "Announcement"; the flag records that
  // the name on disk is longer.
  const DescriptionRecord* cutName = tics.find("LONG.ZIP");
  ASSERT_NE(cutName, nullptr);
  EXPECT_EQ(cutName->sourceName, "Announcement");
  EXPECT_TRUE(cutName->sourceNameCut);
}

TEST_F(TicReaderTest, TicDirMayEndInASeparator) {
  tic("A.TIC", "File A.ZIP\r\n");
  for (const char* end : {"", "/", "\\"}) {
    DescriptionList read;
    scanTicDirectory(Text(scratch / "tic") + end, read);
    EXPECT_EQ(read.count(), 1u) << end;
  }
}

TEST_F(TicReaderTest, MissingTicDirGivesNoRecords) {
  scanTicDirectory(ticDir, tics);
  EXPECT_EQ(tics.count(), 0u);
}

TEST_F(TicReaderTest, LongFilesAreReadToTheirEnd) {
  std::string bytes = "File FIRST.ZIP\r\nLdesc ";
  for (unsigned i = 0; bytes.size() < 3'000'000; ++i) {
    bytes.push_back(static_cast<char>('a' + (i * 7919u) % 26));
    // After each 1000 letters comes one of five bytes in turn: LF at i = 999, CR at 1999, NUL at
    // 2999, Ctrl-Z at 3999, 0xFE at 4999. A reader that took NUL or Ctrl-Z for the end would never
    // reach LAST.ZIP.
    if (i % 1000 == 999) bytes += "\n\r\0\x1a\xfe"[i / 1000 % 5];
  }
  bytes += "\r\nFile LAST.ZIP\r\nDesc Last";
  EXPECT_EQ(only(bytes).fileName, "LAST.ZIP");
}

TEST_F(TicReaderTest, ManyFiles) {
  // More names than one read of the directory returns (glibc reads 32 KiB at a time).
  for (int i = 0; i < 2'000; ++i) {
    std::string number = std::to_string(i);
    tic("T" + number + ".TIC", "File F" + number + ".ZIP\r\nDesc File " + number + "\r\n");
  }
  scanTicDirectory(ticDir, tics);

  EXPECT_EQ(tics.count(), 2'000u);
  EXPECT_EQ(tics.find("F1999.ZIP")->sourceName, "T1999.TIC");
}

}  // namespace
}  // namespace kavren
