// Reading files: the byte stream's statuses (on a real disk).

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "host/native.h"
#include "host/reading.h"
#include "host/result_support.h"
#include "support/scratch.h"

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
