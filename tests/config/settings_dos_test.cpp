/*
 * Writes one MAXDESCRIPTIONLINES value at a time to a scratch kavren.CFG and checks the limit that
 * readSettings stores against a table.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "support/scratch.h"

namespace kavren {
namespace {

// kavren-dos keeps MAXDESCRIPTIONLINES in 16 bits: the low 16 bits, read as signed.
TEST(DosSettings, MaxDescriptionLinesKeepsTheLow16Bits) {
  testing::ScratchDir scratch;
  // 65541 and -65531 both leave 5 in the low 16 bits; 32768 reads as -32768 and 65536 as 0,
  // neither positive, so the default stays.
  const struct {
    const char* value;
    std::int32_t stored;
  } cases[] = {
      {"5", 5},         {"65541", 5},     {"$10005", 5}, {"-65531", 5},         {"32767", 32767},
      {"32768", 32767}, {"65536", 32767}, {"-1", 32767}, {"2147483647", 32767},
  };
  for (const auto& c : cases) {
    testing::writeFile(scratch / "kavren.CFG", std::string("MAXDESCRIPTIONLINES ") + c.value);
    const Settings defaults = defaultSettings("A.LST", "A.ARC");
    ASSERT_EQ(defaults.maxDescriptionLines, 32767);
    EXPECT_EQ(readSettings(scratch / "kavren.CFG", defaults).maxDescriptionLines, c.stored)
        << c.value;
  }
}

}  // namespace
}  // namespace kavren
