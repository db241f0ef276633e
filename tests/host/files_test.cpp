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

// Gives the permission bits together with the set-id and sticky bits, the file type masked off. A
// path that stat cannot read gives 0, so comparing with a nonzero mode also fails for a missing
// file.
unsigned modeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(ReadOnly, RefusedForDeleteCreateAppendAndReplace) {
  ScratchDir dir;
  writeFile(dir / "FILES.BBS", "kept\r\n");
  writeFile(dir / "new", "replacement");
  ASSERT_EQ(chmod((dir / "FILES.BBS").c_str(), 0444), 0);
  const Directory directory(dir.path());
  // Unlinking asks for write permission on the directory, not on the file, so the system alone
  // would let this file go: the mode of the file itself has to be looked at first.
  EXPECT_EQ(errorOf(deleteFile(dir / "FILES.BBS")), EACCES);
  EXPECT_EQ(errorOf(deleteFile(directory, "FILES.BBS")), EACCES);
  EXPECT_EQ(errorOf(OutputFile::create(directory, "FILES.BBS")), EACCES);
  EXPECT_EQ(errorOf(OutputFile::append(directory, "FILES.BBS")), EACCES);
  // The refusal has to come before anything is moved: "new" is read below and must still stand
  // under its own name with its contents.
  EXPECT_EQ(errorOf(replaceFile(directory, "new", "FILES.BBS")), EACCES);
  EXPECT_EQ(readFile(dir / "FILES.BBS"), "kept\r\n");
  EXPECT_EQ(readFile(dir / "new"), "replacement");
}

TEST(DeleteFile, RemovesAFileInAnySpellingButNoDirectory) {
  ScratchDir dir;
  writeFile(dir / "foo.tic", "");
  testing::makeDirectories(dir / "sub");
  EXPECT_TRUE(deleteFile(dir / "FOO.TIC"));
  EXPECT_FALSE(exists(dir / "foo.tic"));
  // The first delete took the only spelling there was, so the same name now gives ENOENT rather
  // than success.
  EXPECT_EQ(errorOf(deleteFile(dir / "FOO.TIC")), ENOENT);
  EXPECT_EQ(errorOf(deleteFile(dir / "sub")), EISDIR);
  EXPECT_TRUE(exists(dir / "sub"));
}

TEST(ReplaceFile, KeepsTheTargetsModeBits) {
  ScratchDir dir;
  writeFile(dir / "files.bbs", "old");
  writeFile(dir / "$KAVREN$.TMP", "new");
  ASSERT_EQ(chmod((dir / "files.bbs").c_str(), 0640), 0);
  // The two modes differ so that the check below tells whose bits survive: a plain rename would
  // leave 0666 on the target.
  ASSERT_EQ(chmod((dir / "$KAVREN$.TMP").c_str(), 0666), 0);
  EXPECT_TRUE(replaceFile(Directory(dir.path()), "$KAVREN$.TMP", "files.bbs"));
  EXPECT_EQ(readFile(dir / "files.bbs"), "new");
  EXPECT_EQ(modeOf(dir / "files.bbs"), 0640u);
  EXPECT_FALSE(exists(dir / "$KAVREN$.TMP"));
}

TEST(ReplaceFile, KeepsTheOwnerWhenRunAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  ScratchDir dir;
  writeFile(dir / "FILES.BBS", "old");
  writeFile(dir / "tmp", "new");
  // Owner and group are two different numbers, neither of them root's 0, so that a lost or swapped
  // id would show. chown takes numbers that belong to no account.
  ASSERT_EQ(chown((dir / "FILES.BBS").c_str(), 1234, 5678), 0);
  EXPECT_TRUE(replaceFile(Directory(dir.path()), "tmp", "FILES.BBS"));
  struct stat status;
  ASSERT_EQ(stat((dir / "FILES.BBS").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 1234u);
  EXPECT_EQ(status.st_gid, 5678u);
}

TEST(ReplaceFile, MissingTargetTakesTheWrittenName) {
  ScratchDir dir;
  writeFile(dir / "tmp", "new");
  const Directory directory(dir.path());
  EXPECT_TRUE(replaceFile(directory, "tmp", "FILES.BBS"));
  EXPECT_EQ(readFile(dir / "FILES.BBS"), "new");
  // The first call moved "tmp" away. The second has no source and must fail, though its target
  // exists by now.
  EXPECT_EQ(errorOf(replaceFile(directory, "tmp", "FILES.BBS")), ENOENT);
}

TEST(OutputFile, CreateEmptiesAndRefusesDirectories) {
  ScratchDir dir;
  writeFile(dir / "list", "old contents");
  testing::makeDirectories(dir / "sub");
  const Directory directory(dir.path());
  auto file = openedFile(OutputFile::create(directory, "list"));
  ASSERT_NE(file, nullptr);
  // Twelve bytes stood in the file: a size of 0 before the first write shows that opening alone
  // empties it.
  EXPECT_EQ(file->size(), 0u);
  EXPECT_TRUE(file->write("entry\r\n"));
  EXPECT_TRUE(file->close());
  EXPECT_EQ(readFile(dir / "list"), "entry\r\n");
  EXPECT_EQ(errorOf(OutputFile::create(directory, "sub")), EISDIR);
  EXPECT_EQ(errorOf(OutputFile::create(Directory("Q:\\"), "LIST")), ENOENT);
}

TEST(OutputFile, AppendWritesAtTheEndAndCutsBackWhereTold) {
  ScratchDir dir;
  writeFile(dir / "list", "abc\r\n\x1Atail");
  const Directory directory(dir.path());
  auto list = openedFile(OutputFile::append(directory, "list"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), 10u);
  EXPECT_TRUE(list->write("+"));
  // The file holds 11 bytes by now, the 10 it had and the plus. Cutting to 5 keeps "abc" with its
  // CR and LF, and the next write must land at 5: at the old end it would leave a gap of zero
  // bytes.
  EXPECT_TRUE(list->cutTo(5));
  EXPECT_TRUE(list->write("new\r\n"));
  EXPECT_TRUE(list->close());
  EXPECT_EQ(readFile(dir / "list"), "abc\r\nnew\r\n");
  // Appending makes no file: a missing one is an error, where create would have made it.
  EXPECT_EQ(errorOf(OutputFile::append(directory, "missing")), ENOENT);
}

TEST(OutputFile, CopiedBytesReachTheFileInOrderWithWrites) {
  ScratchDir dir;
  auto file = openedFile(OutputFile::create(Directory(dir.path()), "tmp"));
  ASSERT_NE(file, nullptr);
  std::string line(300, 'x');
  file->copy(line + "\r\n");
  EXPECT_TRUE(file->write("written\r\n"));
  file->copy("second\r\n");
  // 302 bytes copied, 9 written and 8 copied make 319, asked for before sync or close, so the size
  // counts what was copied as well as what was written.
  EXPECT_EQ(file->size(), 319u);
  EXPECT_TRUE(file->sync());
  EXPECT_TRUE(file->close());
  EXPECT_EQ(readFile(dir / "tmp"), line + "\r\nwritten\r\nsecond\r\n");
}

// Appends under a file-size limit of 10 bytes, which stands for a full disk: 0 when every
// write that would pass the limit failed and left the file as it was.
int appendUnderSizeLimit(const std::string& directory) {
  start("kavren");
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 10;
  // The limit holds for the whole process from here on, which is why this function runs only in
  // the child of a death test. Passing it raises SIGXFSZ, which ends a process by default, while
  // the checks below need the failed write to return.
  setrlimit(RLIMIT_FSIZE, &limit);
  auto file = openedFile(OutputFile::append(Directory(directory), "list"));
  bool fits = static_cast<bool>(file->write("abc"));
  // The file stands at 8 of 10 bytes, so the system can take "de" before it refuses the rest.
  // Those two bytes must be taken off again: stat is to find 8, not 10.
  bool over = static_cast<bool>(file->write("defghij"));
  struct stat status;
  bool cutBack = stat((directory + "/list").c_str(), &status) == 0 && status.st_size == 8;
  // After a failed write the file must still be usable: "xy" fills it to exactly 10, which the
  // limit allows, and the single byte after it fails.
  bool rest = static_cast<bool>(file->write("xy"));
  bool full = static_cast<bool>(file->write("k"));
  return fits && !over && cutBack && rest && !full ? 0 : 1;
}

TEST(OutputFile, FailedWriteIsCutBack) {
  ScratchDir dir;
  writeFile(dir / "list", "12345");
  EXPECT_EXIT(std::_Exit(appendUnderSizeLimit(dir.path())), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile(dir / "list"), "12345abcxy");
}

}  // namespace
}  // namespace kavren::host
