/*
 * Checks TokenReader on files written to a scratch directory. A table drives the first test: a row
 * gives the bytes, a string of call letters and the expected results, and one reader makes all the
 * calls of a row, so the place where one call stops decides what the next one gives. The other
 * tests take files that cannot be opened, an empty file and one longer than the reader's buffer.
 * For a file that opens, ended() turns true when a read runs into the end, not when the last line
 * end is consumed.
 */
#include "config/token_reader.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/result_support.h"
#include "support/scratch.h"

namespace kavren {
namespace {

using testing::errorOf;
using testing::ScratchDir;

// What the word reads give once no word is left: one NUL character, not an empty string. It is
// built by count because a plain "\0" literal would convert to an empty string.
const std::string nulWord(1, '\0');

// Reads `file` with one call per letter of `calls`: W ReadWord, A ReadWordAsWritten, L ReadLine
// as written, U ReadLine upper-cased, V readValue, N readValueWord, R readRestOfLine, S skipLine.
// Gives each result (skipLine gives none) and then the status, "ok" or "ended".
std::vector<std::string> readAll(const std::string& path, std::string_view calls) {
  TokenReader reader(path);
  std::vector<std::string> results;
  for (char call : calls) {
    if (call == 'S') {
      reader.skipLine();
      continue;
    }
    // The explicit Text gives the branches one common type. A letter with no branch of its own
    // falls through to readRestOfLine, so a new letter needs a test here.
    Text got = call == 'W'   ? reader.readWord()
               : call == 'A' ? Text(reader.readWordAsWritten())
               : call == 'L' ? reader.readLine(LineCase::asWritten)
               : call == 'U' ? reader.readLine(LineCase::upper)
               : call == 'V' ? reader.readValue(LineCase::asWritten)
               : call == 'N' ? reader.readValueWord()
                             : reader.readRestOfLine();
    results.push_back(got.str());
  }
  results.push_back(reader.ended() ? "ended" : "ok");
  return results;
}

struct ReadCase {
  const char* name;
  // A std::string, so that a row can hold a NUL: "A\0B C" is built with its length, 5.
  std::string bytes;
  const char* calls;
  std::vector<std::string> expected;  // results, then the status
};

// Longer than the 255 characters that a word or line keeps. The other 45 are dropped, not given to
// the next call. It has to be defined above the table, which is initialized from it.
const std::string longRun(300, 'x');

// A word uses up its line end for readLine but not for readValue: after KEY\r\n readLine gives the
// next line, after Desc\r\n readValue gives "" and leaves that line unread. In the buffer rows,
// 4093 blanks leave room for Abc and push def into the next 4096 bytes, while 4090 blanks and six
// letters fill the buffer exactly.
const ReadCase readCases[] = {
    {"key and value by blank", "TICDIR C:\\TIC\r\n", "WL", {"TICDIR", "C:\\TIC", "ok"}},
    {"by colon and blank", "TICDIR: C:\\TIC\r\n", "WL", {"TICDIR", "C:\\TIC", "ok"}},
    {"by comma", "TICDIR,C:\\TIC\r\n", "WL", {"TICDIR", "C:\\TIC", "ok"}},
    {"by tab", "TICDIR\tC:\\TIC\r\n", "WL", {"TICDIR", "C:\\TIC", "ok"}},
    {"leading and trailing blanks", "   TICDIR C:\\TIC   \r\n", "WL", {"TICDIR", "C:\\TIC", "ok"}},
    {"equals sign is a word character", "TICDIR=C:\\TIC\r\n", "WW", {"TICDIR=C", "\\TIC", "ok"}},
    {"semicolon alone", "; remark\r\n", "W", {";", "ok"}},
    {"semicolon before letters", ";remark here\r\n", "W", {";REMARK", "ok"}},
    {"word then next line", "KEY\r\nnext line\r\n", "WL", {"KEY", "next line", "ok"}},
    {"inner blanks kept", "  Some  text   \r\n", "L", {"Some  text", "ok"}},
    {"line upper-cased", "  Some  text   \r\n", "U", {"SOME  TEXT", "ok"}},
    {"accented letters stay", "caf\xe9 na\xefve\r\n", "UW", {"CAF\xe9 NA\xefVE", nulWord, "ended"}},
    {"commas, colons and tabs inside a line",
     "C:\\A, b: c\td\t \r\n",
     "L",
     {"C:\\A, b: c\td\t", "ok"}},
    {"word cut at 255", longRun + " next", "WW", {std::string(255, 'X'), "NEXT", "ended"}},
    {"line cut at 255", longRun + "\r\nnext", "LL", {std::string(255, 'x'), "next", "ended"}},
    {"empty file word", "", "W", {nulWord, "ended"}},
    {"empty file line", "", "L", {"", "ended"}},
    {"separators only", " \t,:\r\n\r\n", "WL", {nulWord, "", "ended"}},
    {"last line ended: word", "WORD\r\n", "WWW", {"WORD", nulWord, nulWord, "ended"}},
    {"last line ended: line", "LINE\r\n", "LL", {"LINE", "", "ended"}},
    {"last line ended: status after it", "WORD\r\n", "W", {"WORD", "ok"}},
    {"last line not ended", "WORD", "W", {"WORD", "ended"}},
    {"last line not ended: line", "two words", "L", {"two words", "ended"}},
    // The first line end is a CR: a lone LF later on is text.
    {"lone LF in a CR file", "A\r\nB\nC\r\nD", "LLL", {"A", "B\nC", "D", "ended"}},
    {"LF only, lines",
     "TICDIR c:\\tic\nline two\r\nthree\rfour",
     "WLLLL",
     {"TICDIR", "c:\\tic", "line two", "three", "four", "ended"}},
    {"Ctrl-Z is a character", "END\r\n\x1a", "WW", {"END", "\x1a", "ended"}},
    {"Ctrl-Z line", "END\r\n\x1a", "LL", {"END", "\x1a", "ended"}},
    {"NUL inside a word", std::string("A\0B C", 5), "WW", {std::string("A\0B", 3), "C", "ended"}},
    {"words as written", "Desc  some,Text\r\n", "AAA", {"Desc", "some", "Text", "ok"}},
    {"word as written cut at 255",
     longRun + " next",
     "AA",
     {std::string(255, 'x'), "next", "ended"}},
    // The reader's buffer holds 4096 bytes: a word across its end, and one that ends with it.
    {"word across the buffer's end",
     std::string(4093, ' ') + "Abcdef gHi",
     "AA",
     {"Abcdef", "gHi", "ended"}},
    {"word ending with the buffer",
     std::string(4090, ' ') + "Abcdef x\r\nrest",
     "AWL",
     {"Abcdef", "X", "rest", "ended"}},
    // A keyword's value stays in the keyword's line, which any CR or LF ends.
    {"value", "Desc:  Some text  \r\nNext", "AVA", {"Desc", "Some text", "Next", "ended"}},
    {"value at the line's end", "Desc\r\nNext line\r\n", "AVA", {"Desc", "", "Next", "ok"}},
    {"value up to a lone LF in a CR file",
     "A\r\nDesc one\ntwo\r\n",
     "AAVA",
     {"A", "Desc", "one", "two", "ok"}},
    {"value cut at 255",
     "Desc " + longRun + "\r\nnext",
     "AVA",
     {"Desc", std::string(255, 'x'), "next", "ended"}},
    {"value word", "File a.zip b\r\nc", "ANSA", {"File", "A.ZIP", "c", "ended"}},
    {"no value word left", "File  \r\nnext", "ANA", {"File", "", "next", "ended"}},
    {"rest of the line as it stands",
     "LDesc   art \t\rx",
     "ARA",
     {"LDesc", "  art \t", "x", "ended"}},
    {"skipped lines", "Area one two\rFile x\nDesc", "ASASA", {"Area", "File", "Desc", "ended"}},
    {"skip after a word that ended its line",
     std::string(4090, ' ') + "Abcdef\r\nrest\r\n",
     "ASA",
     {"Abcdef", "rest", "ok"}},
};

TEST(TokenReader, ReadsWordsAndLinesAsWritten) {
  ScratchDir scratch;
  for (const ReadCase& c : readCases) {
    SCOPED_TRACE(c.name);
    testing::writeFile(scratch / "input.txt", c.bytes);
    EXPECT_EQ(readAll(scratch / "input.txt", c.calls), c.expected);
  }
}

// A file that cannot be opened (nothing there, or a directory) is ended at once and says why.
TEST(TokenReader, MissingFileIsEndedAtOnceWithItsFailure) {
  ScratchDir scratch;
  // The directory stands for a path that exists but holds no text; it has to report the same
  // ENOENT as the missing file.
  for (const std::string& path : {scratch / "missing.txt", scratch.path()}) {
    SCOPED_TRACE(path);
    TokenReader reader(path);
    EXPECT_TRUE(reader.ended());
    EXPECT_EQ(errorOf(reader.status()), ENOENT);
    // Reads after a failed open give the same values as reads at the end of a file, and the checks
    // below show that they leave the failure in place.
    EXPECT_EQ(reader.readWord().str(), nulWord);
    EXPECT_EQ(reader.readLine(LineCase::upper).str(), "");
    EXPECT_TRUE(reader.ended());
    EXPECT_EQ(errorOf(reader.status()), ENOENT);
  }
}

TEST(TokenReader, EmptyFileIsNotEndedUntilTheFirstRead) {
  ScratchDir scratch;
  testing::writeFile(scratch / "empty.txt", "");
  TokenReader reader(scratch / "empty.txt");
  // Opening alone does not look for the end, so even a file of no bytes needs one read before it
  // counts as ended.
  EXPECT_FALSE(reader.ended());
  EXPECT_EQ(reader.readWord().str(), nulWord);
  EXPECT_TRUE(reader.ended());
  EXPECT_TRUE(reader.status());
}

TEST(TokenReader, ReadsAcrossBufferBoundaries) {
  ScratchDir scratch;
  std::string bytes;
  // The lines add up to 28890 bytes, more than seven buffers of 4096, so the buffer is refilled
  // many times at changing places in a line.
  for (int i = 0; i < 3000; ++i) bytes += "word" + std::to_string(i) + "\r\n";
  testing::writeFile(scratch / "many.txt", bytes);
  TokenReader reader(scratch / "many.txt");
  // ASSERT stops at the first wrong word; one lost byte would otherwise fail every later round
  // too.
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(reader.readWord().str(), "WORD" + std::to_string(i));
  EXPECT_FALSE(reader.ended());
  EXPECT_EQ(reader.readWord().str(), nulWord);
  EXPECT_TRUE(reader.ended());
  EXPECT_TRUE(reader.status());
}

}  // namespace
}  // namespace kavren
