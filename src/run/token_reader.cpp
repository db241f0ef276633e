#include "run/token_reader.h"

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

bool isSeparator(unsigned char c) {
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
  void trimBlanks() {
    while (size_ > 0 && bytes_[size_ - 1] == ' ') --size_;
  }
  Text text() const { return Text(std::string_view(bytes_, size_)); }

 private:
  char bytes_[Text::limit];
  std::size_t size_ = 0;
};

}  // namespace

TokenReader::TokenReader(std::string_view path) : stream_(path) {}

bool TokenReader::ok() const {
  return stream_.status() == platform::ByteStream::ok;
}

unsigned char TokenReader::next() {
  unsigned char c = stream_.readByte();
  if (!styleKnown_ && ok() && (c == carriageReturn || c == lineFeed)) {
    styleKnown_ = true;
    lfStyle_ = c == lineFeed;
  }
  return c;
}

Text TokenReader::readWord() {
  Gathered word;
  unsigned char c = next();
  while (isSeparator(c) && ok()) c = next();
  // On an exhausted file the NUL delivered here becomes the word: a word is never empty.
  do {
    word.add(caseOf(c, LineCase::upper));
    c = next();
  } while (!isSeparator(c) && ok());
  return word.text();
}

Text TokenReader::readLine(LineCase lineCase) {
  Gathered line;
  unsigned char c = next();
  while (isSeparator(c) && ok()) c = next();
  while (!endsLine(c, lfStyle_) && ok()) {
    line.add(caseOf(c, lineCase));
    c = next();
  }
  line.trimBlanks();
  return line.text();
}

}  // namespace kavren
