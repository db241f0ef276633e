/*
 * Checks which announcement files are deleted after a run, in a flat TIC directory and in a DSC
 * tree. With KillMode::yes the files go by their own name and kind, and no records are needed.
 * With KillMode::used the tests first write files, scan them into the record list and mark
 * announced names as used; only then does the deletion look up the source names in those records.
 * A file that should go but cannot is reported through the shortfalls.
 */
#include "intake/cleanup.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "intake/dsc_reader.h"
#include "intake/tic_reader.h"
#include "support/scratch.h"

namespace kavren {
namespace {

using testing::exists;
using testing::ScratchDir;
using testing::writeFile;

// ASSERT_EQ in a helper returns from the helper only: a failed chmod marks the test as failed, but
// the test itself runs on.
void makeReadOnly(const std::string& path) {
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
}

// The record list starts empty and the tests share no state, as GoogleTest builds a new fixture
// for each. The scans and the deletions must be given the same list, since it is what links them.
class CleanupTest : public ::testing::Test {
 protected:
  // Without an announced name the file still has its "File" line, but one that says nothing, so a
  // scan files its record under the empty name.
  std::string tic(const std::string& name, const std::string& announced = "") {
    writeFile(scratch / ("tic/" + name), "File " + announced + "\r\n");
    return scratch / ("tic/" + name);
  }
  std::string dsc(const std::string& relative, const std::string& announced = "") {
    writeFile(scratch / ("dsc/" + relative), "OUT FILE " + announced + "\r\n");
    return scratch / ("dsc/" + relative);
  }
  Text ticDir() const { return Text(scratch / "tic"); }
  Text dscDir() const { return Text(scratch / "dsc"); }

  ScratchDir scratch;
  DescriptionList records;
  Shortfalls shortfalls;
};

TEST_F(CleanupTest, YesDeletesEveryOrdinaryTicFile) {
  std::string upper = tic("A.TIC");
  std::string lower = tic("b.tic");
  std::string other = tic("C.TXT");
  std::string hidden = tic(".H.TIC");
  std::string readOnly = tic("RO.TIC");
  makeReadOnly(readOnly);
  testing::makeDirectories(scratch / "tic/SUB.TIC");

  // The records are empty here, which shows that this mode does not depend on a scan.
  deleteTicFiles(ticDir(), KillMode::yes, records, shortfalls);

  EXPECT_FALSE(exists(upper));
  EXPECT_FALSE(exists(lower));
  EXPECT_TRUE(exists(other));
  EXPECT_TRUE(exists(hidden));
  EXPECT_TRUE(exists(readOnly));
  EXPECT_TRUE(exists(scratch / "tic/SUB.TIC"));
  // The one that stays is said, with the reason.
  ASSERT_EQ(shortfalls.lines().size(), 1u);
  // Windows names it with its own separators.
  std::string line = shortfalls.lines()[0];
  // Both sides are brought to forward slashes before they are compared. Only the start of the line
  // is checked, because the reason after the colon comes from the system.
  std::replace(line.begin(), line.end(), '\\', '/');
  std::replace(readOnly.begin(), readOnly.end(), '\\', '/');
  EXPECT_TRUE(line.starts_with("Error : " + readOnly + " cannot be deleted: ")) << line;
}

// A file goes only if a used record carries its full name. B.TIC announces the same USED.ZIP as
// A.TIC, but the list keeps the first record for a name, so nothing points to B.TIC and it stays.
TEST_F(CleanupTest, UsedDeletesTheTicFilesOfUsedRecords) {
  std::string used = tic("A.TIC", "USED.ZIP");
  std::string second = tic("B.TIC", "USED.ZIP");  // its record was dropped
  std::string unused = tic("C.TIC", "UNUSED.ZIP");
  std::string noFile = tic("D.TIC");
  // The source name is kept to 12 characters, so this record says "LONGANNOUNCE", which is exactly
  // the name of the next file. Deleting by the cut name would remove the wrong file, so both must
  // stay although CUT.ZIP is used.
  std::string cutName = tic("LONGANNOUNCE.TIC", "CUT.ZIP");
  std::string cutNamesake = tic("LONGANNOUNCE", "");
  scanTicDirectory(ticDir(), records);
  records.markUsed("USED.ZIP");
  records.markUsed("CUT.ZIP");

  deleteTicFiles(ticDir(), KillMode::used, records, shortfalls);

  EXPECT_FALSE(exists(used));
  for (const std::string& stays : {second, unused, noFile, cutName, cutNamesake}) {
    EXPECT_TRUE(exists(stays)) << stays;
  }
}

TEST_F(CleanupTest, YesDeletesEveryOrdinaryDscFileOfTheTree) {
  std::string top = dsc("A.DSC");
  std::string level1 = dsc("S1/B.dsc");
  std::string level2 = dsc("S1/S2/C.DSC");
  std::string other = dsc("S1/NOTE.TXT");
  std::string readOnly = dsc("RO.DSC");
  makeReadOnly(readOnly);
  writeFile(scratch / "outside/O.DSC", "");
  // A link inside the tree leads to a directory outside it; following it would delete O.DSC there.
  std::filesystem::create_directory_symlink(scratch / "outside", scratch / "dsc/LINK");

  deleteDscFiles(dscDir(), KillMode::yes, records, shortfalls);

  EXPECT_FALSE(exists(top));
  EXPECT_FALSE(exists(level1));
  EXPECT_FALSE(exists(level2));
  EXPECT_TRUE(exists(other));
  EXPECT_TRUE(exists(readOnly));
  EXPECT_TRUE(exists(scratch / "outside/O.DSC"));
}

// Records do not know their directory: every namesake of a used DSC file in the tree goes.
TEST_F(CleanupTest, UsedDeletesEveryNamesakeOfUsedDscFilesInTheTree) {
  std::string used = dsc("A/X.DSC", "USED.ZIP");
  // Its own announced file is never marked used. It goes only because it shares the name X.DSC
  // with the file whose record is used.
  std::string namesake = dsc("B/X.DSC", "ELSEWHERE.ZIP");
  std::string unused = dsc("Y.DSC", "UNUSED.ZIP");
  // As with TIC files, the record keeps only "LONGDESCRIPT", so neither the long name nor the file
  // that bears the cut one may be deleted.
  std::string cutName = dsc("LONGDESCRIPT.DSC", "CUT.ZIP");
  std::string cutNamesake = dsc("LONGDESCRIPT", "");
  writeFile(scratch / "outside/X.DSC", "");
  std::filesystem::create_directory_symlink(scratch / "outside", scratch / "dsc/LINK");
  scanDscTree(dscDir(), records);
  records.markUsed("USED.ZIP");
  records.markUsed("CUT.ZIP");

  deleteDscFiles(dscDir(), KillMode::used, records, shortfalls);

  EXPECT_FALSE(exists(used));
  EXPECT_FALSE(exists(namesake));
  for (const std::string& stays : {unused, cutName, cutNamesake, scratch / "outside/X.DSC"}) {
    EXPECT_TRUE(exists(stays)) << stays;
  }
}

// Of two spellings in one directory, a record deletes the one its name reaches, once; a
// namesake in another letter case elsewhere in the tree goes as well.
TEST_F(CleanupTest, UsedDeletesOneSpellingPerRecordAndDirectory) {
  // Only Z.DSC announces a used file. The two z.dsc files announce nothing and fall under the
  // empty name, so whatever happens to them comes from the record of Z.DSC.
  std::string upper = dsc("A/Z.DSC", "USED.ZIP");
  std::string lower = dsc("A/z.dsc", "");
  std::string elsewhere = dsc("B/z.dsc", "");
  scanDscTree(dscDir(), records);
  records.markUsed("USED.ZIP");

  deleteDscFiles(dscDir(), KillMode::used, records, shortfalls);

  EXPECT_FALSE(exists(upper));
  EXPECT_TRUE(exists(lower));
  EXPECT_FALSE(exists(elsewhere));
}

// The bystander lies in the parent of the missing directories, so a fallback to another directory
// would be noticed. A missing directory is no shortfall either.
TEST_F(CleanupTest, MissingDirectoriesDeleteNothing) {
  std::string bystander = scratch / "A.TIC";
  writeFile(bystander, "");
  deleteTicFiles(Text(scratch / "none"), KillMode::yes, records, shortfalls);
  deleteDscFiles(Text(scratch / "none"), KillMode::yes, records, shortfalls);
  EXPECT_TRUE(exists(bystander));
  EXPECT_FALSE(shortfalls.any());
}

}  // namespace
}  // namespace kavren
