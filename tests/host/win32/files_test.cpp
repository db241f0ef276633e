// Writing, replacing and deleting files on Windows: the read-only attribute refused, and the
// replace of a list that its reader held.

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/files.h"
#include "host/directory_listing.h"
#include "host/reading.h"
#include "host/result_support.h"
#include "host/win32/test_support.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::errorOf;
using testing::openedFile;
using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

// Both files are read back after the refusals, so a create that truncated FILES.BBS before
// failing, or a replace that used up "new", would show here even though the error code was right.
TEST(Win32ReadOnly, RefusedForDeleteCreateAppendAndReplace) {
  ScratchDir dir;
  writeFile(dir / "FILES.BBS", "kept\r\n");
  writeFile(dir / "new", "replacement");
  testing::addAttributes(dir / "FILES.BBS", FILE_ATTRIBUTE_READONLY);
  const Directory directory(dir.path());
  EXPECT_EQ(errorOf(deleteFile(dir / "FILES.BBS")), EACCES);
  EXPECT_EQ(errorOf(OutputFile::create(directory, "FILES.BBS")), EACCES);
  // The lower-case spelling must reach the same read-only file, because Windows names ignore case;
  // a second file or a different error would mean the lookup missed it.
  EXPECT_EQ(errorOf(OutputFile::append(directory, "files.bbs")), EACCES);
  EXPECT_EQ(errorOf(replaceFile(directory, "new", "FILES.BBS")), EACCES);
  EXPECT_EQ(readFile(dir / "FILES.BBS"), "kept\r\n");
  EXPECT_EQ(readFile(dir / "new"), "replacement");
}

// The list that was read is replaced once its reader let it go, and keeps the name it has on
// disk.
TEST(Win32Replace, TheReadListIsLetGoAndKeepsItsName) {
  ScratchDir dir;
  writeFile(dir / "files.bbs", "old\r\n");
  const Directory directory(dir.path());
  Result<InputFile> list = InputFile::open(directory, "files.bbs");
  ASSERT_TRUE(list);
  list->close();
  // A share mode of 0 makes the open fail while another handle to the file is still open, so a
  // valid handle here proves that close() really let the list go.
  HANDLE alone = CreateFileA(testing::backslashed(dir / "files.bbs").c_str(), GENERIC_READ, 0,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(alone, INVALID_HANDLE_VALUE);
  // This handle shares nothing, so left open it would itself block the replace below.
  CloseHandle(alone);
  auto temp = openedFile(OutputFile::create(directory, "$KAVREN$.TMP"));
  ASSERT_NE(temp, nullptr);
  ASSERT_TRUE(temp->write("new\r\n"));
  ASSERT_TRUE(temp->close());
  ASSERT_TRUE(replaceFile(directory, "$KAVREN$.TMP", "files.bbs"));
  EXPECT_EQ(readFile(dir / "files.bbs"), "new\r\n");
  const std::vector<DirectoryEntry> files = search(dir / "*.*", SearchMask::files);
  // A single entry means the temporary file took the list's place and was not left beside it.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].diskName, "files.bbs");
}

TEST(Win32Append, WritesAtTheEnd) {
  ScratchDir dir;
  writeFile(dir / "FILES.BBS", "A.ZIP  one\r\n");
  auto list = openedFile(OutputFile::append(Directory(dir.path()), "FILES.BBS"));
  ASSERT_NE(list, nullptr);
  // The size counts what the file already held: 5 + 2 + 3 characters and the CR LF make 12.
  EXPECT_EQ(list->size(), 12u);
  ASSERT_TRUE(list->write("B.ZIP  two\r\n"));
  ASSERT_TRUE(list->close());
  EXPECT_EQ(readFile(dir / "FILES.BBS"), "A.ZIP  one\r\nB.ZIP  two\r\n");
}

}  // namespace
}  // namespace kavren::host
