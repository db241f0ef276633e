// Upper-casing, case-blind comparison and byte tests: a to z only, whatever the length and
// wherever a byte stands in the text.

#include <string>

#include <gtest/gtest.h>

#include "base/text.h"

namespace kavren {
namespace {

// The rule byte by byte, written apart from the one under test.
std::string upperByteByByte(const std::string& bytes) {
  std::string upper = bytes;
  for (char& c : upper) c = upperCase(c);
  return upper;
}

TEST(UpperCase, ChangesOnlyLettersAToZ) {
  // Every byte value, at every offset from the start of the text.
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  for (std::size_t offset = 0; offset < 9; ++offset) {
    const std::string bytes = std::string(offset, 'q') + all;
    EXPECT_EQ(upperBytes(bytes), upperByteByByte(bytes)) << offset;
  }
  EXPECT_EQ(upperBytes("files.bbs`{@[\xE9z"), "FILES.BBS`{@[\xE9Z");
  EXPECT_EQ(upperCase(std::string(300, 'a')).str(), std::string(Text::limit, 'A'));
}

TEST(EqualIgnoringCase, SeesOnlyLettersAToZAlikeAtEveryPlace) {
  for (std::size_t offset = 0; offset < 17; ++offset) {
    const std::string base = std::string(offset, 'q') + "x" + std::string(3, 'r');
    for (int byte = 1; byte < 256; ++byte) {
      std::string other = base;
      other[offset] = static_cast<char>(byte);
      const bool alike = byte == 'x' || byte == 'X';
      ASSERT_EQ(equalIgnoringCase(base, other), alike) << offset << " " << byte;
    }
  }
  EXPECT_FALSE(equalIgnoringCase("\xE9", "\xC9"));
  EXPECT_FALSE(equalIgnoringCase("ab", "abc"));
  EXPECT_TRUE(equalIgnoringCase("", ""));
}

TEST(HoldsEither, FindsEitherByteAtEveryPlace) {
  for (std::size_t offset = 0; offset < 17; ++offset) {
    for (int byte = 1; byte < 256; ++byte) {
      std::string text = std::string(offset, 'q') + static_cast<char>(byte) + "rr";
      ASSERT_EQ(holdsEither(text, '*', '?'), byte == '*' || byte == '?') << offset << " " << byte;
    }
  }
  EXPECT_FALSE(holdsEither("", '*', '?'));
}

}  // namespace
}  // namespace kavren
