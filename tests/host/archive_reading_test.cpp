// Reading a root member out of real archives in-process: every format the reader claims, made
// with the tools of its kind, and the archives, members and files it must give nothing for.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/archive_reading.h"
#include "support/archive_makers.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::byTool;
using testing::imaged;
using testing::Maker;
using testing::ScratchDir;
using testing::shell;
using testing::tarred;
using testing::toolPresent;
using testing::writeFile;
using testing::written;

const std::string description = "Made for the test\r\n  Second line\r\n";
constexpr std::size_t limit = std::size_t{64} * 1024;

// The member, or nothing; an archive of these tests is never beyond the reader's budget.
std::optional<std::string> readDiz(const std::string& archive, std::size_t maxBytes = limit) {
  const auto read = readRootMember(archive, "FILE_ID.DIZ", maxBytes);
  EXPECT_TRUE(read) << archive;
  return read ? *read : std::nullopt;
}

struct Format {
  const char* label;
  const char* extension;  // which some tools add when it is missing
  std::vector<std::string> tools;
  Maker make;
};

void PrintTo(const Format& format, std::ostream* out) {
  *out << format.label;
}

class ArchiveFormatTest : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    for (const auto& tool : GetParam().tools) {
      if (!toolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  // An archive of the readme and the description under the given name.
  std::string make(const std::string& descriptionName) {
    const std::string source = dir / ("source-" + std::to_string(++made));
    writeFile(source + "/readme.txt", "not this\r\n");
    writeFile(source + "/" + descriptionName, description);
    std::string archive = dir / ("archive-" + std::to_string(made) + "." + GetParam().extension);
    EXPECT_TRUE(GetParam().make(source, archive, {"readme.txt", descriptionName}));
    return archive;
  }

  ScratchDir dir;
  int made = 0;
};

TEST_P(ArchiveFormatTest, ReadsTheRootDescriptionWhateverItsCase) {
  EXPECT_EQ(readDiz(make("FILE_ID.DIZ")), description);
  EXPECT_EQ(readDiz(make("file_id.diz")), description);
}

TEST_P(ArchiveFormatTest, ReadsNoMoreThanAsked) {
  EXPECT_EQ(readDiz(make("File_Id.Diz"), 4), "Made");
}

TEST_P(ArchiveFormatTest, TakesNoDescriptionInAFolder) {
  EXPECT_EQ(readDiz(make("sub/FILE_ID.DIZ")), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Claimed, ArchiveFormatTest,
    ::testing::Values(Format{"zip", "zip", {"zip"}, byTool("zip -q")},
                      Format{"sevenZip", "7z", {"7z"}, byTool("7z a -bso0 -bsp0")},
                      Format{"lzh", "lzh", {}, written(testing::lzhArchive)},
                      Format{"rar", "rar", {}, written(testing::rarArchive)},
                      Format{"rarTool", "rar", {"rar"}, byTool("rar a -inul")},
                      Format{"rar5Tool", "rar", {"rar"}, byTool("rar a -inul -ma5")},
                      Format{"cab", "cab", {"gcab"}, byTool("gcab -c")},
                      Format{"iso", "iso", {"genisoimage"}, imaged()},
                      Format{"tar", "tar", {"tar"}, tarred("-cf")},
                      Format{"tarGzip", "tgz", {"tar", "gzip"}, tarred("-czf")},
                      Format{"tarBzip2", "tbz", {"tar", "bzip2"}, tarred("-cjf")},
                      Format{"tarXz", "txz", {"tar", "xz"}, tarred("-cJf")},
                      Format{"tarZstd", "tzst", {"tar", "zstd"}, tarred("--zstd -cf")}),
    [](const auto& info) { return std::string(info.param.label); });

// Archives in which FILE_ID.DIZ stands at the root but is no regular file, or cannot be read:
// each made by a command run in a folder that holds the readme and the description. A damaged
// one (a read of it fails) says so.
struct NothingCase {
  const char* label;
  std::string command;
  bool damaged = false;
};

void PrintTo(const NothingCase& c, std::ostream* out) {
  *out << c.label;
}

class GivesNothingTest : public ::testing::TestWithParam<NothingCase> {};

TEST_P(GivesNothingTest, GivesNothing) {
  ScratchDir dir;
  writeFile(dir / "readme.txt", "not this\r\n");
  writeFile(dir / "FILE_ID.DIZ", description);
  ASSERT_TRUE(shell("cd '" + dir.path() + "' && " + GetParam().command));
  if (!GetParam().damaged) {
    EXPECT_EQ(readDiz(dir / "archive"), std::nullopt);
    return;
  }
  const auto read = readRootMember(dir / "archive", "FILE_ID.DIZ", limit);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.failure(), Overrun::damaged);
}

// Bytes that no single cut of 4 KiB of them can compress away, so that a cut falls in the member.
const std::string filler = "head -c 20000 /dev/urandom >>FILE_ID.DIZ && ";

INSTANTIATE_TEST_SUITE_P(
    Archives, GivesNothingTest,
    ::testing::Values(
        NothingCase{"zipSymlink",
                    "rm FILE_ID.DIZ && ln -s readme.txt FILE_ID.DIZ && "
                    "zip -q -y archive.zip FILE_ID.DIZ readme.txt && mv archive.zip archive"},
        NothingCase{"tarSymlink",
                    "rm FILE_ID.DIZ && ln -s readme.txt FILE_ID.DIZ && "
                    "tar -cf archive readme.txt FILE_ID.DIZ"},
        NothingCase{"sevenZipSymlink",
                    "rm FILE_ID.DIZ && ln -s readme.txt FILE_ID.DIZ && "
                    "7z a -bso0 -snl archive.7z readme.txt FILE_ID.DIZ && "
                    "mv archive.7z archive"},
        NothingCase{"tarHardLink",
                    "rm FILE_ID.DIZ && ln readme.txt FILE_ID.DIZ && "
                    "tar -cf archive readme.txt FILE_ID.DIZ"},
        // The image's reader takes the later name of two as the link, so the other sorts first.
        NothingCase{"isoHardLink",
                    "rm FILE_ID.DIZ && ln readme.txt FILE_ID.DIZ && "
                    "mv readme.txt about.txt && "
                    "genisoimage -quiet -R -J -o archive about.txt FILE_ID.DIZ"},
        NothingCase{"zipFolder",
                    "rm FILE_ID.DIZ && mkdir FILE_ID.DIZ && "
                    "cp readme.txt FILE_ID.DIZ/ && zip -q -r archive.zip FILE_ID.DIZ && "
                    "mv archive.zip archive"},
        NothingCase{"tarDevice", "tar -cf archive --transform=s/null/FILE_ID.DIZ/ -C /dev null"},
        NothingCase{"zipEncrypted",
                    "zip -q -P secret archive.zip FILE_ID.DIZ && mv archive.zip archive"},
        NothingCase{"sevenZipEncrypted",
                    "7z a -bso0 -psecret archive.7z FILE_ID.DIZ && mv archive.7z archive"},
        NothingCase{"zipDamaged",
                    "zip -q -0 archive.zip FILE_ID.DIZ && mv archive.zip archive && "
                    "sed -i 's/Made for/Made fur/' archive",
                    true},
        NothingCase{"zipTruncated",
                    filler + "zip -q archive.zip FILE_ID.DIZ && head -c 10000 archive.zip >archive",
                    true},
        NothingCase{"tarGzipTruncated",
                    filler + "tar -czf archive FILE_ID.DIZ && truncate -s 10000 archive", true},
        NothingCase{"sevenZipTruncated",
                    filler + "7z a -bso0 archive.7z FILE_ID.DIZ && "
                             "head -c 10000 archive.7z >archive",
                    true},
        NothingCase{"notAnArchive", "cp FILE_ID.DIZ archive", true},
        NothingCase{"gzipOfTheDescription", "gzip -c FILE_ID.DIZ >archive", true},
        NothingCase{"empty", ": >archive", true}, NothingCase{"missing", "true"},
        NothingCase{"folder", "mkdir archive"}, NothingCase{"fifo", "mkfifo archive"},
        // A text that libarchive's mtree reader takes as a list of members.
        NothingCase{"mtreeText",
                    "printf '#mtree\\n./FILE_ID.DIZ type=file contents=%s\\n' "
                    "\"$PWD/readme.txt\" >archive",
                    true}),
    [](const auto& info) { return std::string(info.param.label); });

// Archives that cost more to read than the budget, each made by a command run in a folder that
// holds the description.
struct OverrunCase {
  const char* label;
  std::string command;
  ReadingBudget budget;
  Overrun overrun;
};

void PrintTo(const OverrunCase& c, std::ostream* out) {
  *out << c.label;
}

class OverrunTest : public ::testing::TestWithParam<OverrunCase> {};

TEST_P(OverrunTest, GivesNothingAndSaysWhichPartRanOut) {
  for (const char* tool : {"tar", "bzip2", "xz"}) {
    if (!toolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
  }
#if defined(__SANITIZE_ADDRESS__)
  // Its allocator ends the process that is refused memory, with a report.
  if (GetParam().overrun == Overrun::memory) GTEST_SKIP() << "under AddressSanitizer";
#endif
  ScratchDir dir;
  writeFile(dir / "FILE_ID.DIZ", description);
  ASSERT_TRUE(shell("cd '" + dir.path() + "' && " + GetParam().command));
  const auto read = readRootMember(dir / "archive", "FILE_ID.DIZ", limit, GetParam().budget);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.failure(), GetParam().overrun);
}

const std::string zeroBomb = testing::zeroBombCommand("archive");

INSTANTIATE_TEST_SUITE_P(
    Bombs, OverrunTest,
    ::testing::Values(OverrunCase{"zerosBeforeTheMember", zeroBomb, {}, Overrun::data},
                      OverrunCase{"zerosForLongerThanTheTimeLimit",
                                  zeroBomb,
                                  {.seconds = 1, .dataBytes = ~std::uint64_t{0}},
                                  Overrun::time},
                      // The decoder asks for its whole dictionary before it gives a byte.
                      OverrunCase{"dictionaryOfAGigabyte",
                                  "tar -cf - FILE_ID.DIZ | xz --lzma2=preset=0,dict=1GiB >archive",
                                  {},
                                  Overrun::memory}),
    [](const auto& info) { return std::string(info.param.label); });

// Entries of an empty file `x`, then the description.
std::string manyEntries(ScratchDir& dir, int entries) {
  const std::string name = "many-" + std::to_string(entries);
  writeFile(dir / "FILE_ID.DIZ", description);
  writeFile(dir / "x", "");
  EXPECT_TRUE(shell("cd '" + dir.path() + "' && yes x | head -n " + std::to_string(entries) +
                    " >list && echo FILE_ID.DIZ >>list && tar -czf " + name + " -T list"));
  return dir / name;
}

TEST(ArchiveReading, LooksAtNoMoreThanTheEntryLimit) {
  ScratchDir dir;
  const int entries = static_cast<int>(archiveEntryLimit);
  EXPECT_EQ(readDiz(manyEntries(dir, entries - 1)), description);
  EXPECT_EQ(readDiz(manyEntries(dir, entries)), std::nullopt);
}

TEST(ArchiveReading, ReadsPastANameTheLocaleCannotHold) {
  ScratchDir dir;
  writeFile(dir / "Caf\xe9.txt", "not this\r\n");
  writeFile(dir / "FILE_ID.DIZ", description);
  ASSERT_TRUE(shell("cd '" + dir.path() + "' && 7z a -bso0 archive.7z Caf* FILE_ID.DIZ"));
  EXPECT_EQ(readDiz(dir / "archive.7z"), description);
}

TEST(ArchiveReading, TakesTheFirstOfTwoDescriptions) {
  ScratchDir dir;
  writeFile(dir / "a/FILE_ID.DIZ", "first\r\n");
  writeFile(dir / "b/file_id.diz", "second\r\n");
  ASSERT_TRUE(shell("cd '" + dir.path() +
                    "' && tar -cf archive -C a FILE_ID.DIZ -C ../b "
                    "file_id.diz"));
  EXPECT_EQ(readDiz(dir / "archive"), "first\r\n");
}

// One reader serves archive after archive: each member comes whole, none with another's bytes.
TEST(ArchiveReading, GivesEachMemberAloneWhateverCameBefore) {
  ScratchDir dir;
  const std::string longer(40000, 'x');
  writeFile(dir / "short/FILE_ID.DIZ", "short\r\n");
  writeFile(dir / "long/FILE_ID.DIZ", longer);
  ASSERT_TRUE(shell("cd '" + dir.path() +
                    "' && tar -cf short.tar -C short FILE_ID.DIZ && "
                    "tar -cf long.tar -C long FILE_ID.DIZ"));
  EXPECT_EQ(readDiz(dir / "short.tar", 4), "shor");
  EXPECT_EQ(readDiz(dir / "long.tar"), longer);
  EXPECT_EQ(readDiz(dir / "short.tar"), "short\r\n");
  EXPECT_EQ(readDiz(dir / "long.tar", 5), "xxxxx");
}

TEST(ArchiveReading, ReadsAnArchiveBehindALink) {
  ScratchDir dir;
  writeFile(dir / "FILE_ID.DIZ", description);
  ASSERT_TRUE(shell("cd '" + dir.path() +
                    "' && zip -q archive.zip FILE_ID.DIZ && "
                    "ln -s archive.zip link"));
  EXPECT_EQ(readDiz(dir / "link"), description);
}

// The reading goes on in a process that keeps none of the run's descriptors: a lock that the
// run lets go is free.
TEST(ArchiveReading, HoldsNoLockOfTheRun) {
  ScratchDir dir;
  writeFile(dir / "FILE_ID.DIZ", description);
  ASSERT_TRUE(shell("cd '" + dir.path() + "' && zip -q archive.zip FILE_ID.DIZ"));
  const int opened = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  // Clear of the low numbers that the reader's own descriptors take over.
  const int held = fcntl(opened, F_DUPFD, 64);
  close(opened);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(readDiz(dir / "archive.zip"), description);
  close(held);
  const int other = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

TEST(ArchiveReading, StartsNoProgramForAFilterItLacks) {
  ScratchDir dir;
  // What an lzop stream starts with: libarchive has no lzop of its own and would run one.
  writeFile(dir / "archive", std::string("\x89LZO\x00\r\n\x1a\n", 9) + std::string(100, 'x'));
  writeFile(dir / "bin/lzop", "#!/bin/sh\n: >'" + (dir / "started") + "'\n");
  chmod((dir / "bin/lzop").c_str(), 0755);
  const char* found = std::getenv("PATH");
  const std::string path = found != nullptr ? found : "/usr/bin:/bin";
  setenv("PATH", (dir / "bin:" + path).c_str(), 1);
  const auto read = readRootMember(dir / "archive", "FILE_ID.DIZ", limit);
  setenv("PATH", path.c_str(), 1);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.failure(), Overrun::damaged);
  EXPECT_FALSE(testing::exists(dir / "started"));
}

}  // namespace
}  // namespace kavren::host
