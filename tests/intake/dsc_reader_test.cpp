/*
 * Checks how a tree of DSC files becomes description records. The tests write small files below
 * "dsc", scan the tree and look the records up by announced file name. Since the list keeps the
 * first record for a name, the order of the walk decides which DSC describes a file, and several
 * tests use duplicate names to make that order visible. Others check where the walk must stop: at
 * hidden or linked directories, at paths that grow too long and at a missing root.
 */
#include "intake/dsc_reader.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"

namespace kavren {
namespace {

using testing::ScratchDir;
using testing::writeFile;

class DscReaderTest : public ::testing::Test {
 protected:
  void dsc(const std::string& relative, const std::string& bytes) {
    writeFile(scratch / ("dsc/" + relative), bytes);
  }
  // Adds to the fixture's list, so the files and links have to exist before the call.
  void scan() { scanDscTree(Text(scratch / "dsc"), dscs); }

  ScratchDir scratch;
  DescriptionList dscs;
};

// A DSC's description is its subject: one line at most.
std::string subjectOf(const DescriptionRecord& record) {
  EXPECT_LE(record.description.size(), 1u);
  return record.description.empty() ? "" : record.description.front().str();
}

// OUT FILE and SUBJ count at the start of a line, their value the rest of that line.
TEST_F(DscReaderTest, OutFileAndSubject) {
  struct Case {
    std::string dsc;
    std::string fileName;
    std::string description;
  };
  // Reading stops at the first SUBJ that says something, so in "SUBJ First" followed by OUT FILE
  // the name stays empty. The first OUT FILE that yields a name wins: "C:\\OUT\\" ends in a
  // separator and names nothing, so B.ZIP is taken. The name is upper-cased and kept to 12
  // characters, so VERYLONGNAME.TAR.GZ loses its extensions while TOOL.TAR.GZ, at 11, fits.
  const std::vector<Case> cases = {
      {"OUT FILE C:\\OUTBOUND\\NewProg.zip\r\nSUBJ New program, version 2\r\n", "NEWPROG.ZIP",
       "New program, version 2"},
      {"out file new.zip\r\nsubj  Next line\r\n", "NEW.ZIP", "Next line"},
      // A SUBJ at the end of its line says nothing: the next line is one of its own.
      {"OUT FILE A.ZIP\r\nSUBJ\r\nNext line\r\nSUBJ Late\r\n", "A.ZIP", "Late"},
      {"Note: out file X.ZIP, subj x\r\nOUT FILE A.ZIP\r\nSUBJ s\r\n", "A.ZIP", "s"},
      {"OUT FILE A.ZIP\r\nOUT FILE B.ZIP\r\nSUBJ s\r\n", "A.ZIP", "s"},
      {"OUT FILE C:\\OUT\\\r\nOUT FILE B.ZIP\r\nSUBJ s\r\n", "B.ZIP", "s"},
      {"SUBJ First\r\nOUT FILE A.ZIP\r\n", "", "First"},
      {"OUT FILE D:\\X\\VERYLONGNAME.TAR.GZ\r\nSUBJ s\r\n", "VERYLONGNAME", "s"},
      {"OUT FILE A:NEWPROG.ZIP\r\n", "NEWPROG.ZIP", ""},
      {"OUT FILE /srv/outbound/tool.tar.gz\r\n", "TOOL.TAR.GZ", ""},
      // OUT names a file only with FILE as the next word of its line.
      {"Out of file space\r\nOUT SUBJ early\r\nOUT\r\nFILE A.ZIP\r\nSUBJ late\r\n", "", "late"},
      {"OUT FILE A.ZIP\r\nSUBJ\r\n", "A.ZIP", ""},
      {"OUT FILE A.ZIP\nSUBJ Unix lines\nOUT FILE B.ZIP\n", "A.ZIP", "Unix lines"},
      {"OUT FILE A.ZIP\r\nSUBJ Mixed\nlines\r\n", "A.ZIP", "Mixed"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dsc);
    dsc("ONE.DSC", c.dsc);
    // A new list for each case: many cases announce A.ZIP, and in a shared list the first of them
    // would keep its record and hide the later ones.
    DescriptionList list;
    scanDscTree(Text(scratch / "dsc"), list);
    // Even an empty DSC gives a record, under the empty name.
    ASSERT_EQ(list.count(), 1u);
    const DescriptionRecord& record = list.begin()->second;
    EXPECT_EQ(record.sourceName, "ONE.DSC");
    EXPECT_EQ(record.fileName.str(), c.fileName);
    EXPECT_EQ(subjectOf(record), c.description);
  }
}

// Five files announce three names. Z.DSC wins TOP.ZIP although "A" sorts before it, because a
// directory's files come before its subdirectories. D.DSC wins DEEP.ZIP because everything below A
// is read before B is entered.
TEST_F(DscReaderTest, TreeIsReadDepthFirstFilesBeforeSubdirectories) {
  dsc("Z.DSC", "OUT FILE TOP.ZIP\r\nSUBJ top\r\n");
  dsc("A/A.DSC", "OUT FILE TOP.ZIP\r\nSUBJ a\r\n");
  dsc("A/DEEP/D.DSC", "OUT FILE DEEP.ZIP\r\nSUBJ deep\r\n");
  dsc("B/E.DSC", "OUT FILE DEEP.ZIP\r\nSUBJ b\r\n");
  dsc("B/F.DSC", "OUT FILE F.ZIP\r\nSUBJ f\r\n");
  scan();

  ASSERT_EQ(dscs.count(), 3u);
  EXPECT_EQ(subjectOf(*dscs.find("TOP.ZIP")), "top");
  EXPECT_EQ(subjectOf(*dscs.find("DEEP.ZIP")), "deep");
  EXPECT_EQ(dscs.find("DEEP.ZIP")->sourceName, "D.DSC");
  EXPECT_EQ(dscs.find("F.ZIP")->sourceName, "F.DSC");
}

TEST_F(DscReaderTest, HiddenAndLinkedDirectoriesAreNotEntered) {
  namespace fs = std::filesystem;
  dsc("A.DSC", "OUT FILE A.ZIP\r\n");
  dsc(".hidden/H.DSC", "OUT FILE HIDDEN.ZIP\r\n");
  writeFile(scratch / "outside/O.DSC", "OUT FILE OUTSIDE.ZIP\r\n");
  fs::create_directory_symlink(scratch / "outside", scratch / "dsc/OUT");
  // LOOP leads back to the root of the walk and UP to its parent, so following either would come
  // round to the same tree again.
  fs::create_directory_symlink(scratch / "dsc", scratch / "dsc/LOOP");
  fs::create_directory_symlink("..", scratch / "dsc/UP");
  scan();

  ASSERT_EQ(dscs.count(), 1u);
  EXPECT_NE(dscs.find("A.ZIP"), nullptr);
}

// The rule against links holds for directories met during the walk, not for the root it is given:
// the link is entered, and so is the real SUB below it.
TEST_F(DscReaderTest, DscDirItselfMayBeALink) {
  writeFile(scratch / "real/A.DSC", "OUT FILE A.ZIP\r\n");
  writeFile(scratch / "real/SUB/B.DSC", "OUT FILE B.ZIP\r\n");
  std::filesystem::create_directory_symlink(scratch / "real", scratch / "dsc");
  scan();
  EXPECT_EQ(dscs.count(), 2u);
}

TEST_F(DscReaderTest, MissingDscDirGivesNoRecords) {
  scan();
  EXPECT_EQ(dscs.count(), 0u);
}

// Every level whose file path fits in 255 characters is read; deeper ones are not, and the
// walk ends.
TEST_F(DscReaderTest, DeepTreeIsReadAsFarAsItsPathsFit) {
  std::string relative;
  std::size_t fitting = 0;
  for (int level = 0; level < 150; ++level) {
    std::string name = testing::numbered("L", level, ".DSC");
    dsc(relative + name, testing::numbered("OUT FILE F", level, ".ZIP\r\n"));
    // Counts with the full path, scratch directory included, so the expected number adapts to
    // where the scratch directory lies. Each level adds the two characters of "d/".
    if ((scratch / "dsc/" + relative + name).size() <= 255) ++fitting;
    relative += "d/";
  }
  scan();

  // A very long scratch path would leave too few levels for the test to prove anything.
  ASSERT_GT(fitting, 10u);
  EXPECT_EQ(dscs.count(), fitting);
  // Levels count from 0, so fitting - 1 is the deepest one that may still be read.
  EXPECT_NE(dscs.find(Text(testing::numbered("F", fitting - 1, ".ZIP"))), nullptr);
}

TEST_F(DscReaderTest, LongBinaryFileEndsAtItsFirstSubject) {
  std::string bytes;
  for (unsigned i = 0; bytes.size() < 2'000'000; ++i) {
    // The unsigned product wraps around and its top byte is kept, which gives the same mixed bytes
    // on every run.
    bytes.push_back(static_cast<char>((i * 2654435761u) >> 24));
  }
  // The CR LF in front puts OUT FILE at the start of a line whatever the last binary byte was.
  dsc("BIG.DSC", bytes + "\r\nOUT FILE BIG.ZIP\r\nSUBJ Big\r\nOUT FILE AFTER.ZIP\r\n");
  scan();

  ASSERT_NE(dscs.find("BIG.ZIP"), nullptr);
  EXPECT_EQ(subjectOf(*dscs.find("BIG.ZIP")), "Big");
}

}  // namespace
}  // namespace kavren
