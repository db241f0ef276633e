// Reading text files line by line: line styles, Ctrl-Z, where each line starts, and a line's
// text streamed whole (on a real disk).

#include "filesbbs/line_reader.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/native.h"
#include "host/result_support.h"
#include "support/scratch.h"

namespace kavren {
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
  const std::size_t mark = GetParam().bytes.find('\x1A');
  EXPECT_EQ(reader.endMarkAt(),
            mark == std::string::npos ? std::nullopt : std::optional<std::uint64_t>(mark));
  EXPECT_TRUE(reader.status());
  EXPECT_FALSE(reader.next(line));
}

// Each line's start as a view, and where the whole line lies in the file: its text, then its
// line end (none at the file's end or a Ctrl-Z), the next line right after it. Across the
// buffer's ends too: what a rewrite copies of a kept line, which is never held whole.
TEST_P(LineReaderTest, TellsWhereEachLineLies) {
  ScratchDir dir;
  const std::string& bytes = GetParam().bytes;
  writeFile(dir / "list", bytes);
  LineReader reader(dir / "list");
  std::vector<std::string> lines;
  std::uint64_t next = 0;
  while (const std::optional<std::string_view> start = reader.nextStart(5)) {
    const std::string shown(*start);
    reader.finishLine();
    const LinePlace& place = reader.line();
    EXPECT_EQ(place.start, next);
    const std::string text = bytes.substr(place.start, place.textEnd - place.start);
    const std::string end = bytes.substr(place.textEnd, place.end - place.textEnd);
    EXPECT_EQ(shown, text.substr(0, 5));
    EXPECT_TRUE(end.empty() || end == "\r" || end == "\n" || end == "\r\n") << end;
    EXPECT_EQ(place.styledEnd, end == lineEnd(GetParam().style));
    EXPECT_EQ(reader.lastLineEnded(), !end.empty());
    lines.push_back(text);
    next = place.end;
  }
  EXPECT_EQ(lines, GetParam().lines);
  EXPECT_TRUE(reader.status());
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
        // The second line's start is the chunk's last byte: it is held over the refill.
        LineCase{"start_across_chunks",
                 std::string(64 * 1024 - 3, 'y') + "\r\nab\r\ncd",
                 {std::string(64 * 1024 - 3, 'y'), "ab", "cd"},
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
  LineReader reader(host::native::openForReading(dir / "FILE_ID.DIZ"),
                    {.lineLength = 4, .fileBytes = 306});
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

}  // namespace
}  // namespace kavren
