#include "config/token_reader.h"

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

// Bytes gathered on the stack and made a Text once: a Text takes them one at a time.
class Gathered {
 public:
  void add(char c) {
    if (size_ < Text::limit) bytes_[size_++] = c;
  }
  // The stream's buffered bytes up to the first that `stops`, read at once: what reading them
  // one by one would add, none of them being a line end the style is decided by.
  void addBuffered(platform::ByteStream& stream, const std::array<bool, 256>& stops,
                   LineCase lineCase) {
    const std::string_view ahead = stream.buffered();
    std::size_t length = 0;
    while (length < ahead.size() && !stops[static_cast<unsigned char>(ahead[length])]) ++length;
    for (std::size_t i = 0; i < length && size_ < Text::limit; ++i) {
      bytes_[size_++] = caseOf(static_cast<unsigned char>(ahead[i]), lineCase);
    }
    stream.skip(length);
  }
  void trimBlanks() {
    while (size_ > 0 && bytes_[size_ - 1] == ' ') --size_;
  }
  Text text() const { return Text(std::string_view(bytes_, size_)); }
  void into(Text& text) const { text.assign(std::string_view(bytes_, size_)); }

 private:
  char bytes_[Text::limit];
  std::size_t size_ = 0;
};

}  // namespace

TokenReader::TokenReader(std::string_view path) : stream_(path) {}

TokenReader::TokenReader(const Result<int>& opened) : stream_(opened) {}

bool TokenReader::ok() const {
  return static_cast<bool>(stream_.status());
}

unsigned char TokenReader::next() {
  unsigned char c = stream_.readByte();
  if (!styleKnown_ && ok() && (c == carriageReturn || c == lineFeed)) {
    styleKnown_ = true;
    lfStyle_ = c == lineFeed;
  }
  // A CR LF pair ends one line; a bulk read never follows a CR directly.
  if (ok() && endsLine(c, lfStyle_) && !(c == lineFeed && afterCarriageReturn_)) ++lineEnds_;
  afterCarriageReturn_ = c == carriageReturn;
  return c;
}

void TokenReader::skipSeparators(unsigned char& c) {
  while (separatesWords(c) && ok()) c = next();
  lastLine_ = lineEnds_ + 1;
}

Text TokenReader::readWord() {
  Text word;
  readWord(word);
  return word;
}

void TokenReader::readWord(Text& word) {
  Gathered gathered;
  unsigned char c = next();
  skipSeparators(c);
  // On an exhausted file the NUL delivered here becomes the word: a word is never empty.
  do {
    gathered.add(caseOf(c, LineCase::upper));
    gathered.addBuffered(stream_, separators, LineCase::upper);
    c = next();
  } while (!separatesWords(c) && ok());
  gathered.into(word);
}

Text TokenReader::readLine(LineCase lineCase) {
  Gathered line;
  unsigned char c = next();
  skipSeparators(c);
  while (!endsLine(c, lfStyle_) && ok()) {
    line.add(caseOf(c, lineCase));
    line.addBuffered(stream_, lineEnds, lineCase);
    c = next();
  }
  line.trimBlanks();
  return line.text();
}

}  // namespace kavren
