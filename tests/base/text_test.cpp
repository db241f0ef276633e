// Upper-casing, case-blind comparison and byte tests: a to z only, whatever the length and
// wherever a byte stands in the text.

#include <string>

#include <gtest/gtest.h>

#include "base/text.h"

namespace kavren {
namespace {

TEST(UpperCase, ChangesOnlyLettersAToZ) {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
  std::string everyByteUpper = everyByte;
  // Each byte stands at the index equal to its value, so 'a' serves as the position of the 26
  // letters to replace.
  everyByteUpper.replace('a', 26, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const struct {
    const char* title;
    std::string bytes;
    std::string upper;
  } cases[] = {
      {"letters", "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"the bytes around both letter ranges", "@AZ[`az{", "@AZ[`AZ{"},
      {"a name", "files.bbs", "FILES.BBS"},
      {"Latin-1 accented letters", "\xE0\xE9\xE7\xF1\xFF", "\xE0\xE9\xE7\xF1\xFF"},
      {"CP437 letters and box drawing", "\x81\x82\x84\xA4\xB3\xC4\xDA\xDB",
       "\x81\x82\x84\xA4\xB3\xC4\xDA\xDB"},
      {"a NUL between letters", std::string("a\0z", 3), std::string("A\0Z", 3)},
      {"nothing", "", ""},
      {"every byte value", everyByte, everyByteUpper},
      {"more than a text holds", std::string(300, 'a') + "\xE9z", std::string(300, 'A') + "\xE9Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Wherever the bytes stand from the start of the text.
    for (std::size_t offset = 0; offset < 9; ++offset) {
      // The `q` bytes in front shift the case by 0 to 8 places, and they must change to `Q` as
      // well.
      EXPECT_EQ(upperBytes(std::string(offset, 'q') + c.bytes), std::string(offset, 'Q') + c.upper)
          << offset;
    }
    // upperBytes() returns the whole string, while upperCase() returns a Text, which keeps no more
    // than Text::limit bytes.
    EXPECT_EQ(upperCase(c.bytes).str(), c.upper.substr(0, Text::limit));
  }
}

TEST(EqualIgnoringCase, SeesOnlyLettersAToZAlikeAtEveryPlace) {
  for (std::size_t offset = 0; offset < 17; ++offset) {
    const std::string base = std::string(offset, 'q') + "x" + std::string(3, 'r');
    for (int byte = 1; byte < 256; ++byte) {
      std::string other = base;
      // The `x` is overwritten with each byte in turn while the rest stays equal, so the answer
      // hangs on this one place.
      other[offset] = static_cast<char>(byte);
      const bool alike = byte == 'x' || byte == 'X';
      ASSERT_EQ(equalIgnoringCase(base, other), alike) << offset << " " << byte;
    }
  }
  // These two bytes differ only in the bit that separates `a` from `A`. Ignoring that bit for
  // every byte would wrongly make them equal.
  EXPECT_FALSE(equalIgnoringCase("\xE9", "\xC9"));
  EXPECT_FALSE(equalIgnoringCase("ab", "abc"));
  EXPECT_TRUE(equalIgnoringCase("", ""));
}

TEST(HoldsEither, FindsEitherByteAtEveryPlace) {
  for (std::size_t offset = 0; offset < 17; ++offset) {
    for (int byte = 1; byte < 256; ++byte) {
      // The filler letters are neither of the two bytes looked for, so a hit can come only from
      // the byte at `offset`.
      std::string text = std::string(offset, 'q') + static_cast<char>(byte) + "rr";
      ASSERT_EQ(holdsEither(text, '*', '?'), byte == '*' || byte == '?') << offset << " " << byte;
    }
  }
  EXPECT_FALSE(holdsEither("", '*', '?'));
}

}  // namespace
}  // namespace kavren
