#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/text.h"
#include "host/reading.h"

namespace kavren {

enum class LineCase { asWritten, upper };

// Reads words and lines from a text file: the settings, the area and archiver lists, TIC and
// DSC files. Blanks, tabs, commas, colons, CR and LF separate words. A missing file reads as
// an empty one. Once the file is exhausted the reader stays ended.
class TokenReader {
 public:
  explicit TokenReader(std::string_view path);
  // Reads a file opened already (by its host descriptor); a failed open is a missing file's.
  explicit TokenReader(const Result<int>& opened);

  // True once a read went past the end, or the open or a read failed.
  bool ended() const { return stream_.ended(); }
  // A failure when the file could not be opened or a read failed. Before the first read, the
  // open's result: a missing list is reported, an empty one is not.
  const Done& status() const { return stream_.status(); }
  // The next word, upper-cased, at most 255 characters; the NUL word when none is left.
  Text readWord();
  // The same word as written, valid until the next read: for a reader that looks at every word
  // and compares it ignoring case.
  std::string_view readWordAsWritten();
  // The rest of this line or the next non-empty one, without trailing blanks.
  Text readLine(LineCase lineCase);
  // The number of the line, from 1, on which the last word or line read began.
  std::size_t lastLine() const { return lastLine_; }

  // TIC and DSC files hold a keyword as the first word of a line, its value in the rest of that
  // line. These read on in the line of the last word read, and to them every CR and every LF
  // ends a line.
  // The value: the rest of the line without its leading separators and trailing blanks; empty
  // when the line ends here.
  Text readValue(LineCase lineCase);
  // The next word of the line, upper-cased; empty when the line holds no more.
  Text readValueWord();
  // The rest of the line as it stands, blanks included, after the one separator that ended the
  // last word.
  Text readRestOfLine();
  // Passes over the rest of the line.
  void skipLine();

 private:
  unsigned char next();
  void skipSeparators(unsigned char& c);
  unsigned char nextInLine();
  std::string_view gatherWord(unsigned char c);
  Text gatherLine(unsigned char c, LineCase lineCase, bool everyLfEnds);

  host::ByteStream stream_;
  std::array<char, Text::limit> word_;
  bool styleKnown_ = false;
  bool lfStyle_ = false;
  bool afterCarriageReturn_ = false;
  bool atLineStart_ = true;  // the last read took the end of its line with it
  std::size_t lineEnds_ = 0;
  std::size_t lastLine_ = 0;
};

}  // namespace kavren
