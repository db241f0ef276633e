/*
 * Checks the list that gathers description records under the name of the file they announce, and
 * the function that builds those records. makeDescriptionRecord cuts the texts to their field
 * sizes first; insert then uses the resulting file name as the key and refuses a name already
 * present. Iteration follows the byte order of the keys, while find and markUsed need the exact
 * name.
 */
#include "intake/description_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kavren {
namespace {

std::vector<std::string> keysOf(const DescriptionList& list) {
  std::vector<std::string> keys;
  for (const auto& [key, record] : list) keys.push_back(key.str());
  return keys;
}

TEST(DescriptionListTest, FirstRecordForANameStays) {
  DescriptionList list;
  EXPECT_TRUE(list.insert(makeDescriptionRecord("A.TIC", "FOO.ZIP", {"first"})));
  EXPECT_FALSE(list.insert(makeDescriptionRecord("B.TIC", "FOO.ZIP", {"second"})));

  ASSERT_EQ(list.count(), 1u);
  const DescriptionRecord* found = list.find("FOO.ZIP");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->sourceName, "A.TIC");
  EXPECT_EQ(found->description, std::vector<Text>{"first"});
}

// The bytes compare as unsigned: 0x80 is 128 and follows Z (90), whereas as a signed char it would
// be -128 and put "AB\x80" before "ABC". The point (0x2E) sorts before the underscore (0x5F).
TEST(DescriptionListTest, KeysSortByUnsignedBytesPrefixFirst) {
  DescriptionList list;
  for (const char* name : {"AB\x80", "ABC_1.ZIP", "ABZ", "ABC.ZIP", "", "ABC"}) {
    list.insert(makeDescriptionRecord("X.DSC", name, {}));
  }
  EXPECT_EQ(keysOf(list),
            (std::vector<std::string>{"", "ABC", "ABC.ZIP", "ABC_1.ZIP", "ABZ", "AB\x80"}));
}

TEST(DescriptionListTest, LookupsNeitherFoldCaseNorFindTheEmptyName) {
  DescriptionList list;
  list.insert(makeDescriptionRecord("EMPTY.TIC", "", {"no file"}));
  list.insert(makeDescriptionRecord("OTHER.TIC", "", {"dropped"}));
  list.insert(makeDescriptionRecord("A.TIC", "FOO.ZIP", {}));

  // Both empty names share one key, so OTHER.TIC was refused and two records remain: EMPTY.TIC and
  // A.TIC.
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(list.find("foo.zip"), nullptr);
  EXPECT_EQ(list.find("F"), nullptr);
  EXPECT_EQ(list.begin()->second.sourceName, "EMPTY.TIC");
}

// An empty description line says nothing: it is not kept.
TEST(DescriptionListTest, TextsAreCutToTheirFields) {
  const std::string longDescription(300, 'd');
  // Names keep 12 characters: both 16-character names lose ".TIC" or ".ZIP". The flag records that
  // the source name no longer names the file on disk.
  DescriptionRecord cutRecord = makeDescriptionRecord("ANNOUNCEMENT.TIC", "VERYLONGNAME.ZIP",
                                                      {"", Text(longDescription), "", "next"});
  EXPECT_EQ(cutRecord.sourceName, "ANNOUNCEMENT");
  EXPECT_TRUE(cutRecord.sourceNameCut);
  EXPECT_EQ(cutRecord.fileName, "VERYLONGNAME");
  EXPECT_EQ(cutRecord.description, (std::vector<Text>{longDescription.substr(0, 255), "next"}));
  EXPECT_FALSE(cutRecord.used);

  // With 8 + 1 + 3 characters these names fill the field exactly, and nothing is cut.
  DescriptionRecord fitting = makeDescriptionRecord("ANNOUNCE.TIC", "FILE0001.ZIP", {});
  EXPECT_EQ(fitting.sourceName, "ANNOUNCE.TIC");
  EXPECT_FALSE(fitting.sourceNameCut);
  EXPECT_EQ(fitting.fileName, "FILE0001.ZIP");
}

TEST(DescriptionListTest, MarkingUsedSticksAndSkipsUnknownNames) {
  DescriptionList list;
  list.insert(makeDescriptionRecord("A.TIC", "FOO.ZIP", {}));
  list.insert(makeDescriptionRecord("B.TIC", "BAR.ZIP", {}));
  list.markUsed("FOO.ZIP");
  list.markUsed("FOO.ZIP");
  list.markUsed("NONE.ZIP");

  EXPECT_TRUE(list.find("FOO.ZIP")->used);
  EXPECT_FALSE(list.find("BAR.ZIP")->used);
  // Marking NONE.ZIP must not add a record for it.
  EXPECT_EQ(list.count(), 2u);
}

}  // namespace
}  // namespace kavren
