// Running the archivers through COMSPEC and reading back FILE_ID.DIZ, on a real disk with a
// shell that records what it was asked to run.

#include "area/archive_extraction.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area/area_test_support.h"

namespace kavren {
namespace {

using testing::exists;
using testing::writeFile;

class ArchiveExtractionTest : public ::testing::Test {
 protected:
  std::vector<std::string> extract(const std::string& hostPath, const std::string& extension,
                                   std::size_t wanted = 100) {
    DescriptionLines lines;
    extractArchiveDescription(board.archivers, hostPath, extension, lines, wanted);
    return {lines.begin(), lines.end()};
  }
  // An archive whose bytes the `cp` archiver hands on as its FILE_ID.DIZ.
  std::string archive(const std::string& bytes, const std::string& name = "FOO.ZIP") {
    writeFile(scratch.path("area/" + name), bytes);
    return scratch.path("area/" + name);
  }

  testing::WorkingScratch scratch;
  testing::TestBoard board;
};

TEST_F(ArchiveExtractionTest, HandsTheShellTheCommandAsWrittenAndTheHostPath) {
  board.addArchiver("ZIP", ": UnZip -O");
  const std::string path = archive("", "Foo.Zip");
  extract(path, ".ZIP");
  EXPECT_EQ(scratch.commands(),
            std::vector<std::string>{"-c|: UnZip -O " + path + " FILE_ID.DIZ > /dev/null"});
}

struct KeyCase {
  std::string extension;
  std::vector<std::string> archivers;
  std::size_t runs;
};

class ExtensionKeyTest : public ArchiveExtractionTest,
                         public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ExtensionKeyTest, RunsEveryArchiverOfTheKey) {
  for (const auto& extension : GetParam().archivers) board.addArchiver(extension, ":");
  writeFile(scratch.work("FILE_ID.DIZ"), "lying here\r\n");
  const auto lines = extract(archive(""), GetParam().extension);
  EXPECT_EQ(scratch.commands().size(), GetParam().runs);
  // Without a run, FILE_ID.DIZ is neither deleted nor read.
  EXPECT_EQ(exists(scratch.work("FILE_ID.DIZ")), GetParam().runs == 0);
  EXPECT_TRUE(lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, ExtensionKeyTest,
                         ::testing::Values(KeyCase{".ZIP", {"ZIP", "ARJ", "ZIP"}, 2},
                                           KeyCase{".ZI", {"ZIP", "ZI"}, 1},
                                           KeyCase{".ZIPX", {"ZIP"}, 1}, KeyCase{"", {"ZIP"}, 0},
                                           KeyCase{".", {"ZIP"}, 0}, KeyCase{".RAR", {"ZIP"}, 0}));

TEST_F(ArchiveExtractionTest, PathHoldingShellSyntaxRunsNothing) {
  board.addArchiver("ZIP", ":");
  writeFile(scratch.work("FILE_ID.DIZ"), "lying here\r\n");
  for (const std::string name : {"A;B.ZIP", "$(X).ZIP", "A B.ZIP", "A'B.ZIP", "A\nB.ZIP"}) {
    EXPECT_TRUE(extract(archive("", name), ".ZIP").empty()) << name;
  }
  EXPECT_TRUE(scratch.commands().empty());
  EXPECT_TRUE(exists(scratch.work("FILE_ID.DIZ")));
}

TEST_F(ArchiveExtractionTest, DeletesEverySpellingOfTheDescriptionFirst) {
  board.addArchiver("ZIP", ":");
  writeFile(scratch.work("file_id.diz"), "old\r\n");
  writeFile(scratch.work("File_Id.Diz"), "older\r\n");
  EXPECT_TRUE(extract(archive(""), ".ZIP").empty());
  EXPECT_FALSE(exists(scratch.work("file_id.diz")));
  EXPECT_FALSE(exists(scratch.work("File_Id.Diz")));
}

TEST_F(ArchiveExtractionTest, ReadOnlyDescriptionThatSurvivesIsReadAgain) {
  board.addArchiver("ZIP", ":");
  writeFile(scratch.work("FILE_ID.DIZ"), "kept\r\n");
  chmod(scratch.work("FILE_ID.DIZ").c_str(), 0444);
  EXPECT_EQ(extract(archive(""), ".ZIP"), std::vector<std::string>{"kept"});
}

TEST_F(ArchiveExtractionTest, LinesOfTwoArchiversFollowOneAnother) {
  board.addArchiver("ZIP", "cp");
  board.addArchiver("ZIP", ":");  // finds nothing: the first one's file was deleted
  board.addArchiver("ZIP", "printf 'third\\r\\n' > FILE_ID.DIZ; :");
  EXPECT_EQ(extract(archive("first\r\n"), ".ZIP"), (std::vector<std::string>{"first", "third"}));
}

struct DizCase {
  std::string bytes;
  std::vector<std::string> lines;
  std::size_t wanted = 100;
};

class DescriptionFileTest : public ArchiveExtractionTest,
                            public ::testing::WithParamInterface<DizCase> {};

TEST_P(DescriptionFileTest, AppendsTheNonEmptyLines) {
  board.addArchiver("ZIP", "cp");
  EXPECT_EQ(extract(archive(GetParam().bytes), ".ZIP", GetParam().wanted), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DescriptionFileTest,
    ::testing::Values(DizCase{"One\t \r\n\r\n   \r\nlower case\r\n",
                              {"One\t ", "   ", "lower case"}},
                      // A Unix FILE_ID.DIZ still gives its lines.
                      DizCase{"\nOne\n\nTwo", {"One", "Two"}},
                      // CR first: a lone LF stays inside the line, for the entry writer to blank.
                      DizCase{"One\r\nTwo\nThree\r\n", {"One", "Two\nThree"}},
                      DizCase{"One\r\n\x1aTwo\r\n", {"One"}},
                      DizCase{std::string(300, 'x') + "\r\n", {std::string(255, 'x')}},
                      DizCase{std::string("\0\x01\xff\r\n", 5), {std::string("\0\x01\xff", 3)}},
                      DizCase{"1\r\n2\r\n3\r\n4\r\n", {"1", "2"}, 2}));

TEST_F(ArchiveExtractionTest, ReadsNoLinkAndNoPipe) {
  const std::string path = archive("secret\r\n");
  for (const std::string command : {"ln -s", "mkfifo"}) {
    board.archivers.clear();
    board.addArchiver("ZIP", command);
    EXPECT_TRUE(extract(path, ".ZIP").empty()) << command;
  }
  EXPECT_EQ(scratch.commands().size(), 2u);
}

}  // namespace
}  // namespace kavren
