// Writing, replacing and deleting files on a real disk; the tests run as root, so the
// read-only refusals are kavren's own.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "host/files.h"
#include "host/result_support.h"
#include "host/runtime.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::errorOf;
using testing::exists;
using testing::openedFile;
using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

unsigned modeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(ReadOnly, RefusedForDeleteCreateAppendAndReplace) {
  ReplacedDirectories replaced;
  ScratchDir dir;
  writeFile(dir / "FILES.BBS", "kept\r\n");
  writeFile(dir / "new", "replacement");
  ASSERT_EQ(chmod((dir / "FILES.BBS").c_str(), 0444), 0);
  EXPECT_EQ(errorOf(deleteFile(dir / "FILES.BBS")), EACCES);
  EXPECT_EQ(errorOf(OutputFile::create(dir / "FILES.BBS")), EACCES);
  EXPECT_EQ(errorOf(OutputFile::append(dir / "files.bbs")), EACCES);
  EXPECT_EQ(errorOf(replaceFile(dir / "new", dir / "FILES.BBS", replaced)), EACCES);
  EXPECT_EQ(readFile(dir / "FILES.BBS"), "kept\r\n");
  EXPECT_EQ(readFile(dir / "new"), "replacement");
}

TEST(DeleteFile, RemovesAFileInAnySpellingButNoDirectory) {
  ScratchDir dir;
  writeFile(dir / "foo.tic", "");
  testing::makeDirectories(dir / "sub");
  EXPECT_TRUE(deleteFile(dir / "FOO.TIC"));
  EXPECT_FALSE(exists(dir / "foo.tic"));
  EXPECT_EQ(errorOf(deleteFile(dir / "FOO.TIC")), ENOENT);
  EXPECT_EQ(errorOf(deleteFile(dir / "sub")), EISDIR);
  EXPECT_TRUE(exists(dir / "sub"));
}

TEST(ReplaceFile, KeepsTheNameOnDiskAndItsModeBits) {
  ReplacedDirectories replaced;
  ScratchDir dir;
  writeFile(dir / "files.bbs", "old");
  writeFile(dir / "$KAVREN$.TMP", "new");
  ASSERT_EQ(chmod((dir / "files.bbs").c_str(), 0640), 0);
  ASSERT_EQ(chmod((dir / "$KAVREN$.TMP").c_str(), 0666), 0);
  EXPECT_TRUE(replaceFile(dir.path() + "\\$KAVREN$.TMP", dir.path() + "\\FILES.BBS", replaced));
  EXPECT_EQ(readFile(dir / "files.bbs"), "new");
  EXPECT_EQ(modeOf(dir / "files.bbs"), 0640u);
  EXPECT_FALSE(exists(dir / "FILES.BBS"));
  EXPECT_FALSE(exists(dir / "$KAVREN$.TMP"));
}

TEST(ReplaceFile, KeepsTheOwnerWhenRunAsRoot) {
  ReplacedDirectories replaced;
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  ScratchDir dir;
  writeFile(dir / "FILES.BBS", "old");
  writeFile(dir / "tmp", "new");
  ASSERT_EQ(chown((dir / "FILES.BBS").c_str(), 1234, 5678), 0);
  EXPECT_TRUE(replaceFile(dir / "tmp", dir / "FILES.BBS", replaced));
  struct stat status;
  ASSERT_EQ(stat((dir / "FILES.BBS").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 1234u);
  EXPECT_EQ(status.st_gid, 5678u);
}

TEST(ReplaceFile, MissingTargetTakesTheWrittenName) {
  ReplacedDirectories replaced;
  ScratchDir dir;
  writeFile(dir / "tmp", "new");
  EXPECT_TRUE(replaceFile(dir / "tmp", dir / "FILES.BBS", replaced));
  EXPECT_EQ(readFile(dir / "FILES.BBS"), "new");
  EXPECT_EQ(errorOf(replaceFile(dir / "tmp", dir / "FILES.BBS", replaced)), ENOENT);
}

TEST(OutputFile, CreateEmptiesAndRefusesDirectories) {
  ScratchDir dir;
  writeFile(dir / "list", "old contents");
  testing::makeDirectories(dir / "sub");
  auto file = openedFile(OutputFile::create(dir / "LIST"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->lastByte(), -1);
  EXPECT_TRUE(file->write("entry\r\n"));
  EXPECT_TRUE(file->finish());
  EXPECT_EQ(readFile(dir / "list"), "entry\r\n");
  EXPECT_EQ(errorOf(OutputFile::create(dir / "sub")), EISDIR);
  EXPECT_EQ(errorOf(OutputFile::create("Q:\\LIST")), ENOENT);
}

TEST(OutputFile, AppendCutsAtTheFirstCtrlZOfTheLast128Bytes) {
  ScratchDir dir;
  writeFile(dir / "cut", "abc\r\n\x1A\x1Atail");
  writeFile(dir / "early", "\x1A" + std::string(200, 'x'));
  writeFile(dir / "empty", "");
  auto cut = openedFile(OutputFile::append(dir / "cut"));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->lastByte(), '\n');
  EXPECT_TRUE(cut->write("new\r\n"));
  EXPECT_TRUE(cut->finish());
  EXPECT_EQ(readFile(dir / "cut"), "abc\r\nnew\r\n");

  auto early = openedFile(OutputFile::append(dir / "early"));
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->lastByte(), 'x');
  EXPECT_TRUE(early->write("y"));
  EXPECT_TRUE(early->finish());
  EXPECT_EQ(readFile(dir / "early"), "\x1A" + std::string(200, 'x') + "y");
  auto empty = openedFile(OutputFile::append(dir / "empty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->lastByte(), -1);
  EXPECT_EQ(errorOf(OutputFile::append(dir / "missing")), ENOENT);
}

TEST(OutputFile, CopiedLinesReachTheFileWholeAfterWrites) {
  ScratchDir dir;
  auto file = openedFile(OutputFile::create(dir / "tmp"));
  ASSERT_NE(file, nullptr);
  std::string line(300, 'x');
  file->copy(line + "\r\n");
  file->copy("second\r\n");
  EXPECT_EQ(file->lastByte(), '\n');
  EXPECT_TRUE(file->finish());
  EXPECT_EQ(readFile(dir / "tmp"), line + "\r\nsecond\r\n");
}

// Appends under a file-size limit of 10 bytes, which stands for a full disk: 0 when every
// write that would pass the limit failed and left the file as it was.
int appendUnderSizeLimit(const std::string& path) {
  start("kavren");
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 10;
  setrlimit(RLIMIT_FSIZE, &limit);
  auto file = openedFile(OutputFile::append(path));
  bool fits = static_cast<bool>(file->write("abc"));
  bool over = static_cast<bool>(file->write("defghij"));
  struct stat status;
  bool cutBack = stat(path.c_str(), &status) == 0 && status.st_size == 8;
  bool rest = static_cast<bool>(file->write("xy"));
  bool full = static_cast<bool>(file->write("k"));
  return fits && !over && cutBack && rest && !full ? 0 : 1;
}

TEST(OutputFile, FailedWriteIsCutBack) {
  ScratchDir dir;
  writeFile(dir / "list", "12345");
  EXPECT_EXIT(std::_Exit(appendUnderSizeLimit(dir / "list")), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile(dir / "list"), "12345abcxy");
}

}  // namespace
}  // namespace kavren::host
