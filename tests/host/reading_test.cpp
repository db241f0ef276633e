// Reading files: the byte stream's statuses (on a real disk).

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "host/native.h"
#include "host/reading.h"
#include "host/result_support.h"
#include "support/scratch.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kavren::host {
namespace {

using testing::errorOf;
using testing::ScratchDir;
using testing::writeFile;

TEST(ByteStream, GivesBytesThenStaysEnded) {
  ScratchDir dir;
  writeFile(dir / "cfg", "ab");
  ByteStream stream(dir / "cfg");
  EXPECT_EQ(stream.readByte(), 'a');
  EXPECT_EQ(stream.readByte(), 'b');
  EXPECT_FALSE(stream.ended());
  for (int read = 0; read < 2; ++read) {
    EXPECT_EQ(stream.readByte(), 0);
    EXPECT_TRUE(stream.ended());
    EXPECT_TRUE(stream.status());
  }
}

TEST(ByteStream, EmptyFileIsNotEndedUntilTheFirstRead) {
  ScratchDir dir;
  writeFile(dir / "cfg", "");
  ByteStream stream(dir / "cfg");
  EXPECT_FALSE(stream.ended());
  EXPECT_EQ(stream.readByte(), 0);
  EXPECT_TRUE(stream.ended());
  EXPECT_TRUE(stream.status());
}

TEST(ByteStream, MissingFileOrDirectoryIsEndedWithTheOpensFailure) {
  ScratchDir dir;
  testing::makeDirectories(dir / "sub");
  for (const std::string& path : {dir / "absent", dir / "sub"}) {
    SCOPED_TRACE(path);
    ByteStream stream(path);
    EXPECT_TRUE(stream.ended());
    EXPECT_EQ(errorOf(stream.status()), ENOENT);
    EXPECT_EQ(stream.readByte(), 0);
    EXPECT_EQ(errorOf(stream.status()), ENOENT);
  }
}

#if !defined(_WIN32)
// A companion file may be a link to one kept elsewhere; a FIFO or a device, which would stall
// the run or never end, is refused at once. The FIFO has a writer, so that no open waits.
TEST(ByteStream, OpensOnlyARegularFileAlsoThroughALink) {
  ScratchDir dir;
  writeFile(dir / "cfg", "a");
  ASSERT_EQ(symlink((dir / "cfg").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const int writer = open((dir / "fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ByteStream linked(dir / "link");
  EXPECT_EQ(linked.readByte(), 'a');
  for (const std::string& path : {dir / "zero", dir / "fifo"}) {
    SCOPED_TRACE(path);
    ByteStream stream(path);
    EXPECT_TRUE(stream.ended());
    EXPECT_EQ(errorOf(stream.status()), EINVAL);
  }
  close(writer);
}
#endif

TEST(ByteStream, ReadFailureSticks) {
  // Reading this file at offset 0 fails on Linux: no page is mapped there.
  if (!testing::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  ByteStream stream("/proc/self/mem");
  ASSERT_TRUE(stream.status());
  EXPECT_FALSE(stream.ended());
  EXPECT_EQ(stream.readByte(), 0);
  EXPECT_TRUE(stream.ended());
  EXPECT_EQ(errorOf(stream.status()), EIO);
  EXPECT_EQ(stream.readByte(), 0);
  EXPECT_EQ(errorOf(stream.status()), EIO);
}

}  // namespace
}  // namespace kavren::host
