// Upper-casing: a to z only, whatever the length and wherever a letter stands in it.

#include <string>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace kavren {
namespace {

// The rule byte by byte, to hold the word-at-a-time version to.
std::string upperByteByByte(const std::string& bytes) {
  std::string upper = bytes;
  for (char& c : upper) c = upperCase(c);
  return upper;
}

TEST(UpperCase, ChangesOnlyLettersAToZ) {
  // Every byte value, at every offset within an eight-byte word and in the tail after it.
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  for (std::size_t offset = 0; offset < 9; ++offset) {
    const std::string bytes = std::string(offset, 'q') + all;
    EXPECT_EQ(upperBytes(bytes), upperByteByByte(bytes)) << offset;
  }
  EXPECT_EQ(upperBytes("files.bbs`{@[\xE9z"), "FILES.BBS`{@[\xE9Z");
  EXPECT_EQ(upperCase(std::string(300, 'a')).str(), std::string(Text::limit, 'A'));
}

}  // namespace
}  // namespace kavren
