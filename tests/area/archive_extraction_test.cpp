// Running the archivers through COMSPEC and reading back FILE_ID.DIZ, on a real disk with a
// shell that records what it was asked to run; and the built-in reader on real zips.

#include "area/archive_extraction.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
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
    const Extraction extracted =
        extractArchiveDescription(board.archivers, hostPath, extension, lines, wanted, timeLimit);
    heldBack = extracted ? std::nullopt : std::optional(extracted.failure().reason);
    return {lines.begin(), lines.end()};
  }
  // A real zip whose FILE_ID.DIZ (by the given name) holds the bytes.
  std::string zipped(const std::string& bytes, const std::string& member = "FILE_ID.DIZ") {
    const std::string source = scratch.path("source-" + std::to_string(++zips));
    writeFile(source + "/" + member, bytes);
    testing::makeDirectories(scratch.path("area"));
    const std::string zip = scratch.path("area/Z" + std::to_string(zips) + ".ZIP");
    EXPECT_TRUE(testing::shell("cd '" + source + "' && zip -q '" + zip + "' '" + member + "'"));
    return zip;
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
  std::optional<std::string> heldBack;  // the reason of the last extraction that held back
  int zips = 0;
};

TEST_F(ArchiveExtractionTest, HandsTheShellTheCommandAsWrittenAndTheHostPathQuoted) {
  board.addArchiver("ZIP", ": UnZip -O");
  const std::string path = archive("", "Rob's.Zip");
  extract(path, ".ZIP");
  const std::string quoted = "'" + path.substr(0, path.size() - 6) + "'\\''s.Zip'";
  EXPECT_EQ(scratch.commands(),
            std::vector<std::string>{"-c|: UnZip -O " + quoted + " FILE_ID.DIZ > /dev/null"});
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

// Every name reaches the archiver as one argument, in an area whose path holds a blank too, and
// nothing in it is run: `cp` hands on each archive, which holds its number.
TEST_F(ArchiveExtractionTest, AnyNameReachesTheArchiverAndNothingInItRuns) {
  board.addArchiver("ZIP", "cp");
  std::vector<std::string> names;
  for (const char c : std::string("()&'![]#~;{}$ \"\\*?<>|`\t\n")) {
    names.push_back(std::string("A") + c + "B.ZIP");
  }
  // Each archiver runs in a directory of its own under the working one.
  for (const std::string name : {"ROB'S.ZIP", "(C)SOFT.ZIP", "{GAME}.ZIP", "$(cd ..;touch RAN).ZIP",
                                 "`cd ..;touch RAN`.ZIP", "a';cd ..;touch RAN;'.ZIP"}) {
    names.push_back(name);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    writeFile(scratch.path("my area/" + names[i]), std::to_string(i) + "\r\n");
    EXPECT_EQ(extract(scratch.path("my area/" + names[i]), ".ZIP"),
              std::vector<std::string>{std::to_string(i)})
        << names[i];
  }
  EXPECT_FALSE(exists(scratch.work("RAN")));
  EXPECT_TRUE(workEntries().empty());
}

// A line that holds only an extension (the last of its list) runs nothing: the shell would run
// the archive itself.
TEST_F(ArchiveExtractionTest, EmptyCommandDoesNotRunTheArchive) {
  board.addArchiver("ZIP", "");
  const std::string path = archive("#!/bin/sh\n: > " + scratch.path("RAN") + "\n");
  chmod(path.c_str(), 0755);
  EXPECT_TRUE(extract(path, ".ZIP").empty());
  EXPECT_EQ(heldBack, std::nullopt);
  EXPECT_FALSE(exists(scratch.path("RAN")));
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

TEST_P(DescriptionFileTest, TheBuiltInReaderAppendsTheSameLines) {
  if (!testing::toolPresent("zip")) GTEST_SKIP() << "zip is not installed";
  board.addArchiver("ZIP", "<built-in>");
  EXPECT_EQ(extract(zipped(GetParam().bytes), ".ZIP", GetParam().wanted), GetParam().lines);
  EXPECT_TRUE(scratch.commands().empty());
  EXPECT_EQ(heldBack, std::nullopt);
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
                      DizCase{"1\r\n2\r\n3\r\n4\r\n", {"1", "2"}, 2},
                      // An editor's byte-order mark is not copied, and takes none of the 255.
                      DizCase{"\xEF\xBB\xBFOne\r\n\xEF\xBB\xBFTwo\r\n", {"One", "\xEF\xBB\xBFTwo"}},
                      DizCase{"\xEF\xBB\xBF\nOne\n", {"One"}},
                      DizCase{"\xEF\xBB\xBF" + std::string(300, 'x'), {std::string(255, 'x')}}));

// The reader's name in any letter case, for any member spelling; a member it does not take, in a
// folder, gives nothing.
TEST_F(ArchiveExtractionTest, TheBuiltInReaderIsNamedInAnyLetterCase) {
  if (!testing::toolPresent("zip")) GTEST_SKIP() << "zip is not installed";
  board.addArchiver("ZIP", "<Built-In>");
  EXPECT_EQ(extract(zipped("zipped\r\n", "file_id.diz"), ".ZIP"),
            std::vector<std::string>{"zipped"});
  EXPECT_TRUE(extract(zipped("zipped\r\n", "sub/FILE_ID.DIZ"), ".ZIP").empty());
  EXPECT_TRUE(scratch.commands().empty());
}

// A command the shell cannot find or run, or an interpreter that cannot start: the file waits
// for the next run, and no later archiver runs.
struct MissingCase {
  const char* label;
  std::string command;
  std::string comspec;  // empty: the recording shell
  std::string heldBack;
};

void PrintTo(const MissingCase& c, std::ostream* out) {
  *out << c.label;
}

class MissingArchiverTest : public ArchiveExtractionTest,
                            public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingArchiverTest, HoldsTheFileBackAndSaysWhatIsMissing) {
  writeFile(scratch.path("bin/not-executable"), "cp \"$@\"\n");
  scratch.host.set("PATH", scratch.path("bin"));  // neither cp nor unzip
  if (!GetParam().comspec.empty()) scratch.host.set("COMSPEC", scratch.path(GetParam().comspec));
  board.addArchiver("ZIP", GetParam().command);
  board.addArchiver("ZIP", "/bin/cp");
  EXPECT_TRUE(extract(archive("described\r\n"), ".ZIP").empty());
  const std::string& comspec = GetParam().comspec;
  EXPECT_EQ(heldBack, GetParam().heldBack + (comspec.empty() ? "" : scratch.path(comspec)));
  EXPECT_LE(scratch.commands().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Missing, MissingArchiverTest,
    ::testing::Values(MissingCase{"notOnPath", "unzip -o", "", "Archiver unzip not found"},
                      MissingCase{"notExecutable", "not-executable", "",
                                  "Archiver not-executable not found"},
                      MissingCase{"noInterpreter", "cp", "no-shell", "DOS Error : 2 starting "}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiveExtractionTest, UnsetOrEmptyComspecRunsTheArchiversWithBinSh) {
  board.addArchiver("ZIP", "cp");
  for (const char* comspec : {static_cast<const char*>(nullptr), ""}) {
    if (comspec == nullptr) {
      scratch.host.unset("COMSPEC");
    } else {
      scratch.host.set("COMSPEC", comspec);
    }
    EXPECT_EQ(extract(archive("described\r\n"), ".ZIP"), std::vector<std::string>{"described"});
    EXPECT_EQ(heldBack, std::nullopt);
  }
}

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
  EXPECT_EQ(heldBack, "Archiver timed out after 1 s");
  EXPECT_EQ(scratch.commands().size(), 1u);
  const std::string pid = testing::readFile(scratch.path("pid"));
  // Gone, or a zombie that nothing reaps in a container; a SIGKILL is delivered at once but
  // carried out when the process next runs, which on a loaded machine can take a moment.
  const std::string stat = "/proc/" + pid.substr(0, pid.find('\n')) + "/stat";
  const auto ended = [&] {
    return !exists(stat) || testing::readFile(stat).find(") Z ") != std::string::npos;
  };
  for (int waited = 0; waited < 100 && !ended(); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(ended());
  EXPECT_TRUE(workEntries().empty());
}

}  // namespace
}  // namespace kavren
