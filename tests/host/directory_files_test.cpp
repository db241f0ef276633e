// Files of a listed directory reached by the names its listing found.

#include "host/directory_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "host/reading.h"
#include "host/result_support.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::errorOf;
using testing::exists;
using testing::ScratchDir;
using testing::writeFile;

std::string bytesOf(Result<int> opened) {
  ByteStream stream(opened);
  std::string bytes;
  for (unsigned char c = stream.readByte(); !stream.ended(); c = stream.readByte()) bytes += c;
  return bytes;
}

// A file spelled otherwise since the listing is found by its path, as if none had been read.
TEST(DirectoryFiles, FileRespelledSinceTheListingIsStillReached) {
  ScratchDir dir;
  writeFile(dir / "a.tic", "announcement");
  writeFile(dir / "b.tic", "");
  const DirectoryListing listing = DirectoryListing::read(dir / "");
  const DirectoryFiles listed(listing);
  const std::optional<DirectoryEntry> a = listing.exactMatch("a.tic", SearchMask::files);
  const std::optional<DirectoryEntry> b = listing.exactMatch("b.tic", SearchMask::files);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  ASSERT_EQ(std::rename((dir / "a.tic").c_str(), (dir / "A.TIC").c_str()), 0);
  ASSERT_EQ(std::rename((dir / "b.tic").c_str(), (dir / "B.TIC").c_str()), 0);

  EXPECT_EQ(bytesOf(listed.openEntry(Text(dir / "a.tic"), *a)), "announcement");
  EXPECT_TRUE(listed.deleteEntry(Text(dir / "b.tic"), *b));
  EXPECT_FALSE(exists(dir / "B.TIC"));
  EXPECT_TRUE(listed.deleteName(Text(dir / "a.tic")));
  EXPECT_FALSE(exists(dir / "A.TIC"));
  EXPECT_EQ(errorOf(listed.deleteName(Text(dir / "a.tic"))), ENOENT);
}

// Held without a listing, a directory is listed only for a name it holds in another spelling.
TEST(DirectoryFiles, NamesAreDeletedInTheSpellingResolvingReaches) {
  ScratchDir dir;
  writeFile(dir / "exact.tic", "");
  writeFile(dir / "lower.tic", "");
  writeFile(dir / "kept.tic", "");
  ASSERT_EQ(chmod((dir / "kept.tic").c_str(), 0444), 0);
  const DirectoryFiles listed(Text(dir / ""));

  EXPECT_TRUE(listed.deleteName(Text(dir / "exact.tic")));
  EXPECT_TRUE(listed.deleteName(Text(dir / "LOWER.TIC")));
  EXPECT_EQ(errorOf(listed.deleteName(Text(dir / "kept.tic"))), EACCES);
  EXPECT_EQ(errorOf(listed.deleteName(Text(dir / "none.tic"))), ENOENT);
  EXPECT_FALSE(exists(dir / "exact.tic"));
  EXPECT_FALSE(exists(dir / "lower.tic"));
  EXPECT_TRUE(exists(dir / "kept.tic"));
}

}  // namespace
}  // namespace kavren::host
