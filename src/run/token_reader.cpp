#include "run/token_reader.h"

namespace kavren {

namespace {

constexpr unsigned char tab = 9;
constexpr unsigned char lineFeed = 10;
constexpr unsigned char carriageReturn = 13;

bool isSeparator(unsigned char c) {
  return c == tab || c == lineFeed || c == carriageReturn || c == ' ' || c == ',' || c == ':';
}

// In a file of LF style (its first line end a lone LF) every LF ends a line as well.
bool endsLine(unsigned char c, bool lfStyle) {
  return c == carriageReturn || (lfStyle && c == lineFeed);
}

char caseOf(unsigned char c, LineCase lineCase) {
  return lineCase == LineCase::upper ? upperCase(static_cast<char>(c)) : static_cast<char>(c);
}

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
  Text word;
  unsigned char c = next();
  while (isSeparator(c) && ok()) c = next();
  // On an exhausted file the NUL delivered here becomes the word: a word is never empty.
  do {
    word.push_back(caseOf(c, LineCase::upper));
    c = next();
  } while (!isSeparator(c) && ok());
  return word;
}

Text TokenReader::readLine(LineCase lineCase) {
  Text line;
  unsigned char c = next();
  while (isSeparator(c) && ok()) c = next();
  while (!endsLine(c, lfStyle_) && ok()) {
    line.push_back(caseOf(c, lineCase));
    c = next();
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace kavren
