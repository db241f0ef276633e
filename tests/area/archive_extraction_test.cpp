// Running the archivers through COMSPEC and reading back FILE_ID.DIZ, on a real disk with a
// shell that records what it was asked to run.

#include "area/archive_extraction.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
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
    ended =
        extractArchiveDescription(board.archivers, hostPath, extension, lines, wanted, timeLimit);
    return {lines.begin(), lines.end()};
  }
  // An archive whose bytes the `cp` archiver hands on as its FILE_ID.DIZ.
  std::string archive(const std::string& bytes, const std::string& name = "FOO.ZIP") {
    writeFile(scratch.path("area/" + name), bytes);
    return scratch.path("area/" + name);
  }

  // Everything under the working directory, hidden entries too.
  std::vector<std::string> workEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.work(""))) {
      names.push_back(entry.path().lexically_relative(scratch.work("")).string());
    }
    return names;
  }

  testing::WorkingScratch scratch;
  testing::TestBoard board;
  std::uint32_t timeLimit = 60;
  Extraction ended = Extraction::finished;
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
  // The archivers run elsewhere: one lying in the working directory is neither deleted nor read.
  EXPECT_TRUE(exists(scratch.work("FILE_ID.DIZ")));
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

// The archiver starts in a fresh directory of its own under the working directory, which goes
// with all it left: a read-only tree, a link to outside that is not followed, a FIFO.
TEST_F(ArchiveExtractionTest, RunsEachArchiverInAPrivateDirectoryThatGoesWithAllItHolds) {
  writeFile(scratch.path("outside/kept"), "kept\r\n");
  writeFile(scratch.path("leave.sh"),
            "{ pwd; stat -c %a .; ls -A; } >> " + scratch.path("places") +
                "\nmkdir -p a/b/c; touch a/b/c/f; chmod 0 a/b/c; chmod 500 a/b a\n"
                "ln -s " +
                scratch.path("outside") +
                " out; mkfifo pipe\n"
                "printf 'mine\\r\\n' > file_id.diz; chmod 500 .\n");
  board.addArchiver("ZIP", "sh " + scratch.path("leave.sh"));
  board.addArchiver("ZIP", "sh " + scratch.path("leave.sh"));
  EXPECT_EQ(extract(archive(""), ".ZIP"), (std::vector<std::string>{"mine", "mine"}));

  std::vector<std::string> places;
  std::istringstream in(testing::readFile(scratch.path("places")));
  for (std::string line; std::getline(in, line);) places.push_back(line);
  ASSERT_EQ(places.size(), 4u);  // each run saw an empty directory, ls printing nothing
  EXPECT_NE(places[0], places[2]);
  for (const std::size_t run : {0u, 2u}) {
    EXPECT_EQ(std::filesystem::path(places[run]).parent_path(),
              std::filesystem::canonical(scratch.work("")).parent_path() / "work");
    EXPECT_EQ(places[run + 1], "700");
  }
  EXPECT_TRUE(workEntries().empty());
  EXPECT_EQ(testing::readFile(scratch.path("outside/kept")), "kept\r\n");
}

TEST_F(ArchiveExtractionTest, WorkingDirectoryThatTakesNoDirectoryLeavesItToTheTemporaryOne) {
  testing::ScratchDir temporary;
  scratch.host.set("TMPDIR", temporary.path());
  board.addArchiver("ZIP", "pwd > " + scratch.path("place") + "; cp");
  // Gone while it is the working directory: nothing can be made in it, also by root.
  ASSERT_EQ(rmdir(scratch.path("work").c_str()), 0);
  EXPECT_EQ(extract(archive("described\r\n"), ".ZIP"), std::vector<std::string>{"described"});
  EXPECT_EQ(std::filesystem::path(testing::readFile(scratch.path("place"))).parent_path(),
            std::filesystem::canonical(temporary.path()));
  EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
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
                      // Only the first 64 KiB are read.
                      DizCase{std::string(65535, 'x') + "\r\nafter\r\n", {std::string(255, 'x')}},
                      DizCase{std::string("\0\x01\xff\r\n", 5), {std::string("\0\x01\xff", 3)}},
                      DizCase{"1\r\n2\r\n3\r\n4\r\n", {"1", "2"}, 2}));

TEST_F(ArchiveExtractionTest, ReadsNoLinkNoPipeAndNoDirectory) {
  const std::string path = archive("secret\r\n");
  for (const std::string command : {"ln -s", "ln", "mkfifo", "mkdir"}) {
    board.archivers.clear();
    board.addArchiver("ZIP", command);
    EXPECT_TRUE(extract(path, ".ZIP").empty()) << command;
  }
  EXPECT_EQ(scratch.commands().size(), 4u);
}

// The archiver and all it started are ended at the limit, and no later archiver runs.
TEST_F(ArchiveExtractionTest, ArchiverPastItsTimeIsEndedWithAllItStarted) {
  timeLimit = 1;
  board.addArchiver("ZIP", "sleep 60 & echo $! > " + scratch.path("pid") + "; sleep 60; :");
  board.addArchiver("ZIP", "cp");
  EXPECT_TRUE(extract(archive("described\r\n"), ".ZIP").empty());
  EXPECT_EQ(ended, Extraction::timedOut);
  EXPECT_EQ(scratch.commands().size(), 1u);
  const std::string pid = testing::readFile(scratch.path("pid"));
  // Gone, or a zombie that nothing reaps in a container.
  const std::string stat = "/proc/" + pid.substr(0, pid.find('\n')) + "/stat";
  EXPECT_TRUE(!exists(stat) || testing::readFile(stat).find(") Z ") != std::string::npos);
  EXPECT_TRUE(workEntries().empty());
}

}  // namespace
}  // namespace kavren
