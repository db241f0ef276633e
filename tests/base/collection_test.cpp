// The set of listed names: every text found again, and only those, however the table grew.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/collection.h"

namespace kavren {
namespace {

TEST(GatheredTexts, FindsWhatWasInsertedAcrossGrowth) {
  // Texts that differ only past their first word, in their last byte or in length, and the
  // empty text: each must hash and compare apart.
  const std::vector<std::string> tricky{"",
                                        "A",
                                        "LONGNAME",
                                        "LONGNAME.",
                                        "LONGNAMEX",
                                        "LONGNAME.ZIP",
                                        "LONGNAME.ZIQ",
                                        std::string(40, 'Q'),
                                        std::string(41, 'Q')};
  GatheredTexts texts;
  for (const std::string& text : tricky) texts.insert(Text(text));
  for (int i = 0; i < 5000; ++i) texts.insert(Text("FILE" + std::to_string(i) + ".ZIP"));

  for (const std::string& text : tricky) EXPECT_TRUE(texts.contains(Text(text))) << text;
  for (int i = 0; i < 5000; ++i) {
    ASSERT_TRUE(texts.contains(Text("FILE" + std::to_string(i) + ".ZIP"))) << i;
  }
  for (const char* absent : {"LONGNAM", "LONGNAME.ZI", "FILE5000.ZIP", "file1.zip", "B"}) {
    EXPECT_FALSE(texts.contains(Text(absent))) << absent;
  }
}

}  // namespace
}  // namespace kavren
