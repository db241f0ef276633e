#include "config/token_reader.h"

#include <algorithm>
#include <array>

namespace kavren {

namespace {

constexpr unsigned char tab = 9;
constexpr unsigned char lineFeed = 10;
constexpr unsigned char carriageReturn = 13;

constexpr std::array<bool, 256> separators = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {tab, lineFeed, carriageReturn}) table[c] = true;
  for (char c : {' ', ',', ':'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

constexpr std::array<bool, 256> lineEnds = [] {
  std::array<bool, 256> table{};
  table[lineFeed] = table[carriageReturn] = true;
  return table;
}();

// upperCase() of every byte, looked up where a run of bytes is upper-cased.
constexpr std::array<char, 256> upperCased = [] {
  std::array<char, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = upperCase(static_cast<char>(c));
  return table;
}();

bool separatesWords(unsigned char c) {
  return separators[c];
}

// In a file of LF style (its first line end a lone LF) every LF ends a line as well.
bool endsLine(unsigned char c, bool lfStyle) {
  return c == carriageReturn || (lfStyle && c == lineFeed);
}

char caseOf(unsigned char c, LineCase lineCase) {
  return lineCase == LineCase::upper ? upperCase(static_cast<char>(c)) : static_cast<char>(c);
}

// Reads and drops the stream's buffered bytes up to the first that `stops`.
void skipBuffered(host::ByteStream& stream, const std::array<bool, 256>& stops) {
  const std::string_view ahead = stream.buffered();
  const auto* bytes = reinterpret_cast<const unsigned char*>(ahead.data());
  std::size_t length = 0;
  while (length < ahead.size() && !stops[bytes[length]]) ++length;
  stream.skip(length);
}

Text withoutTrailingBlanks(Text text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Bytes gathered in a room of Text::limit bytes and taken at once: a Text takes them one at a
// time.
class Gathered {
 public:
  explicit Gathered(char* room) : bytes_(room) {}
  void add(char c) {
    if (size_ < Text::limit) bytes_[size_++] = c;
  }
  // The stream's buffered bytes up to the first that `stops`, read at once: what reading them
  // one by one would add, none of them being a line end the style is decided by. Those beyond
  // the room left are read and dropped.
  void addBuffered(host::ByteStream& stream, const std::array<bool, 256>& stops,
                   LineCase lineCase) {
    const std::string_view ahead = stream.buffered();
    const auto* bytes = reinterpret_cast<const unsigned char*>(ahead.data());
    const std::size_t room = std::min(ahead.size(), Text::limit - size_);
    std::size_t length = 0;
    if (lineCase == LineCase::upper) {
      for (; length < room && !stops[bytes[length]]; ++length) {
        bytes_[size_ + length] = upperCased[bytes[length]];
      }
    } else {
      for (; length < room && !stops[bytes[length]]; ++length) {
        bytes_[size_ + length] = static_cast<char>(bytes[length]);
      }
    }
    size_ += length;
    stream.skip(length);
    skipBuffered(stream, stops);
  }
  std::string_view bytes() const { return {bytes_, size_}; }

 private:
  char* bytes_;
  std::size_t size_ = 0;
};

}  // namespace

TokenReader::TokenReader(std::string_view path) : stream_(path) {}

TokenReader::TokenReader(const Result<int>& opened) : stream_(opened) {}

unsigned char TokenReader::next() {
  const unsigned char c = stream_.readByte();
  // A CR or an LF was read from the file: an ended stream gives NULs only.
  if (!lineEnds[c]) {
    afterCarriageReturn_ = false;
    return c;
  }
  if (!styleKnown_) {
    styleKnown_ = true;
    lfStyle_ = c == lineFeed;
  }
  // A CR LF pair ends one line; a bulk read never follows a CR directly.
  if (endsLine(c, lfStyle_) && !(c == lineFeed && afterCarriageReturn_)) ++lineEnds_;
  afterCarriageReturn_ = c == carriageReturn;
  return c;
}

void TokenReader::skipSeparators(unsigned char& c) {
  while (separatesWords(c) && !ended()) c = next();
  lastLine_ = lineEnds_ + 1;
}

Text TokenReader::readWord() {
  return upperCase(readWordAsWritten());
}

std::string_view TokenReader::readWordAsWritten() {
  unsigned char c = next();
  skipSeparators(c);
  if (!ended()) {
    // Mostly the word and the separator behind it are in the buffer: the word is a view of it.
    stream_.unreadByte();
    const std::string_view ahead = stream_.buffered();
    const auto* bytes = reinterpret_cast<const unsigned char*>(ahead.data());
    std::size_t length = 0;
    while (length < ahead.size() && !separatesWords(bytes[length])) ++length;
    if (length < ahead.size() && length <= Text::limit) {
      // The separator behind goes with the word, as it would read one by one, unless it ends a
      // line: next() counts those.
      stream_.skip(length + (lineEnds[bytes[length]] ? 0 : 1));
      atLineStart_ = false;
      return ahead.substr(0, length);
    }
    c = next();
  }
  // On an exhausted file the NUL delivered here becomes the word: a word is never empty.
  return gatherWord(c);
}

// The word that `c` begins, read with the separator that ends it.
std::string_view TokenReader::gatherWord(unsigned char c) {
  Gathered gathered(word_.data());
  do {
    gathered.add(static_cast<char>(c));
    gathered.addBuffered(stream_, separators, LineCase::asWritten);
    c = next();
  } while (!separatesWords(c) && !ended());
  atLineStart_ = lineEnds[c];
  return gathered.bytes();
}

// The line from `c` on, read with its end: a CR, or an LF in a file of LF style or where
// `everyLfEnds`.
Text TokenReader::gatherLine(unsigned char c, LineCase lineCase, bool everyLfEnds) {
  std::array<char, Text::limit> room;
  Gathered line(room.data());
  while (!endsLine(c, everyLfEnds || lfStyle_) && !ended()) {
    line.add(caseOf(c, lineCase));
    line.addBuffered(stream_, lineEnds, lineCase);
    c = next();
  }
  atLineStart_ = true;
  return Text(line.bytes());
}

Text TokenReader::readLine(LineCase lineCase) {
  unsigned char c = next();
  skipSeparators(c);
  return withoutTrailingBlanks(gatherLine(c, lineCase, false));
}

// The first byte of the line after the separators: its end when nothing stands before it.
unsigned char TokenReader::nextInLine() {
  unsigned char c = next();
  while (separatesWords(c) && !lineEnds[c] && !ended()) c = next();
  return c;
}

Text TokenReader::readValue(LineCase lineCase) {
  if (atLineStart_) return Text();
  return withoutTrailingBlanks(gatherLine(nextInLine(), lineCase, true));
}

Text TokenReader::readValueWord() {
  if (atLineStart_) return Text();
  const unsigned char c = nextInLine();
  if (lineEnds[c] || ended()) {
    atLineStart_ = true;
    return Text();
  }
  return upperCase(gatherWord(c));
}

Text TokenReader::readRestOfLine() {
  if (atLineStart_) return Text();
  return gatherLine(next(), LineCase::asWritten, true);
}

void TokenReader::skipLine() {
  if (atLineStart_) return;
  unsigned char c = next();
  while (!lineEnds[c] && !ended()) {
    skipBuffered(stream_, lineEnds);
    c = next();
  }
  atLineStart_ = true;
}

}  // namespace kavren
