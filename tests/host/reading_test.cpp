// Reading files: line styles, Ctrl-Z, the byte stream's statuses (on a real disk).

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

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

struct LineCase {
  const char* label;
  std::string bytes;
  std::vector<std::string> lines;
  LineStyle style;
  bool lastEnded;
};

void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.label;
}

class LineReaderTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReaderTest, ReadsLinesInTheStyleOfTheFirstLineEnd) {
  ScratchDir dir;
  writeFile(dir / "list", GetParam().bytes);
  LineReader reader(dir / "list");
  ASSERT_TRUE(reader.status());
  std::vector<std::string> lines;
  std::string line;
  bool lastEnded = false;
  while (reader.next(line)) {
    lines.push_back(line);
    lastEnded = reader.lastLineEnded();
  }
  EXPECT_EQ(lines, GetParam().lines);
  EXPECT_EQ(reader.style(), GetParam().style);
  EXPECT_EQ(lastEnded, GetParam().lastEnded);
  EXPECT_TRUE(reader.status());
  EXPECT_FALSE(reader.next(line));
}

const std::string longLine(300, 'x');
// A line end that falls across the reader's 64 KiB chunks.
const std::string chunkLine(64 * 1024 - 1, 'y');

INSTANTIATE_TEST_SUITE_P(
    Styles, LineReaderTest,
    ::testing::Values(
        LineCase{"crlf", "a\r\nb\r\n", {"a", "b"}, LineStyle::crlf, true},
        LineCase{"lf", "a\nb\n", {"a", "b"}, LineStyle::lf, true},
        LineCase{"lone_cr", "a\rb\r", {"a", "b"}, LineStyle::crlf, true},
        // A CR first: a lone LF is text.
        LineCase{"cr_first_lf_is_text", "a\r\nb\nc\r\n", {"a", "b\nc"}, LineStyle::crlf, true},
        // A lone LF first: CR LF, LF and a lone CR all end lines.
        LineCase{"lf_first_all_end", "a\nb\r\nc\rd", {"a", "b", "c", "d"}, LineStyle::lf, false},
        LineCase{"ctrl_z_ends", "a\r\nb\x1A\r\nc\n", {"a", "b"}, LineStyle::crlf, false},
        // Only what stands before the Ctrl-Z decides the style.
        LineCase{"ctrl_z_before_style", "a\x1A\nb\n", {"a"}, LineStyle::crlf, false},
        LineCase{"only_ctrl_z", "\x1A", {}, LineStyle::crlf, false},
        LineCase{"empty", "", {}, LineStyle::crlf, false},
        LineCase{"no_final_end", "no end", {"no end"}, LineStyle::crlf, false},
        LineCase{"empty_lines", "\r\n\r\n", {"", ""}, LineStyle::crlf, true},
        LineCase{"long_lines",
                 longLine + "\r\n" + longLine,
                 {longLine, longLine},
                 LineStyle::crlf,
                 false},
        LineCase{"crlf_across_chunks",
                 chunkLine + "\r\nnext\r\n",
                 {chunkLine, "next"},
                 LineStyle::crlf,
                 true},
        // Line ends and a Ctrl-Z looked for in one chunk must not be taken for the next's.
        LineCase{"ends_in_the_next_chunk",
                 "a\n" + chunkLine + "\rb\nc\x1A",
                 {"a", chunkLine, "b", "c"},
                 LineStyle::lf,
                 false},
        LineCase{"ctrl_z_after_many_lines",
                 "a\r\nb\nc\r\n\r\nd\x1A\r\ne\r\n",
                 {"a", "b\nc", "", "d"},
                 LineStyle::crlf,
                 false}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.label); });

TEST(LineReader, DirectoryReadsAsMissing) {
  ScratchDir dir;
  testing::makeDirectories(dir / "FILES.BBS");
  EXPECT_EQ(errorOf(LineReader(dir / "FILES.BBS").status()), ENOENT);
  EXPECT_EQ(errorOf(LineReader(dir / "absent").status()), ENOENT);
  EXPECT_EQ(errorOf(LineReader("Q:\\UNMAPPED").status()), ENOENT);
}

TEST(LineReader, FindsTheFileWhateverItsCase) {
  ScratchDir dir;
  writeFile(dir / "files.bbs", "FOO.ZIP x\r\n");
  LineReader reader(dir / "FILES.BBS");
  std::string line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "FOO.ZIP x");
}

// A FILE_ID.DIZ's reader keeps the start of a long line and skips the rest, which ends the line
// as any other: its end is known with it, and the file's limit ends the lines.
TEST(LineReader, LimitedLinesAreCutAndEndedWhole) {
  ScratchDir dir;
  writeFile(dir / "FILE_ID.DIZ", std::string(300, 'x') + "\r\nsecond\r\nbeyond the limit\r\n");
  LineReader reader(native::openForReading(dir / "FILE_ID.DIZ"), {.lineLength = 4, .fileBytes = 306});
  std::string line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "xxxx");
  EXPECT_TRUE(reader.lastLineEnded());
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "seco");
  EXPECT_FALSE(reader.lastLineEnded());
  EXPECT_FALSE(reader.next(line));
  EXPECT_TRUE(reader.status());
}

// The end of the bytes is no failure: the status fails only on a failed open or read.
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
