// Writing, replacing and deleting files on Windows: the read-only attribute refused, and the
// replace that keeps the target.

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

TEST(Win32ReadOnly, RefusedForDeleteCreateAppendAndReplace) {
  ReplacedDirectories replaced;
  ScratchDir dir;
  writeFile(dir / "FILES.BBS", "kept\r\n");
  writeFile(dir / "new", "replacement");
  testing::addAttributes(dir / "FILES.BBS", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(errorOf(deleteFile(dir / "FILES.BBS")), EACCES);
  EXPECT_EQ(errorOf(OutputFile::create(dir / "FILES.BBS")), EACCES);
  EXPECT_EQ(errorOf(OutputFile::append(dir / "files.bbs")), EACCES);
  EXPECT_EQ(errorOf(replaceFile(dir / "new", dir / "FILES.BBS", replaced)), EACCES);
  EXPECT_EQ(readFile(dir / "FILES.BBS"), "kept\r\n");
  EXPECT_EQ(readFile(dir / "new"), "replacement");
}

// The rewrite replaces the list while its reader still stands: the reader has let the list go
// at its end (here a Ctrl-Z), and the list keeps the name it has on disk.
TEST(Win32Replace, TheReadListIsLetGoAndKeepsItsName) {
  ReplacedDirectories replaced;
  ScratchDir dir;
  writeFile(dir / "files.bbs",
            "old\r\n\x1A"
            "after the end\r\n");
  LineReader reader(dir / "FILES.BBS");
  std::string line;
  while (reader.next(line)) {
  }
  HANDLE alone = CreateFileA(testing::backslashed(dir / "files.bbs").c_str(), GENERIC_READ, 0,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(alone, INVALID_HANDLE_VALUE);
  CloseHandle(alone);
  auto temp = openedFile(OutputFile::create(dir / "$KAVREN$.TMP"));
  ASSERT_NE(temp, nullptr);
  ASSERT_TRUE(temp->write("new\r\n"));
  ASSERT_TRUE(temp->finish());
  ASSERT_TRUE(replaceFile(dir / "$KAVREN$.TMP", dir / "FILES.BBS", replaced));
  EXPECT_EQ(readFile(dir / "files.bbs"), "new\r\n");
  const std::vector<DirectoryEntry> files = search(dir / "*.*", SearchMask::files);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].diskName, "files.bbs");
}

TEST(Win32Append, CutsAtTheLastCtrlZAndAddsTheText) {
  ScratchDir dir;
  writeFile(dir / "FILES.BBS", "A.ZIP  one\r\n\x1A\x1A");
  auto list = openedFile(OutputFile::append(dir / "FILES.BBS"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->lastByte(), '\n');
  ASSERT_TRUE(list->write("B.ZIP  two\r\n"));
  ASSERT_TRUE(list->finish());
  EXPECT_EQ(readFile(dir / "FILES.BBS"), "A.ZIP  one\r\nB.ZIP  two\r\n");
}

}  // namespace
}  // namespace kavren::host
