// The settings file shipped for a new board reads as its remarks say.

#include <gtest/gtest.h>

#include "config/settings.h"

namespace kavren {
namespace {

TEST(ExampleSettings, SetOnlyTheDirectoriesAndDropNothing) {
  const Settings settings =
      readSettings(KAVREN_SOURCE_DIR "/examples/new-board/kavren.cfg",
                   defaultSettings("/SRV/BBS/KAVREN.LST", "/SRV/BBS/KAVREN.ARC"));
  Settings expected = defaultSettings("/SRV/BBS/KAVREN.LST", "/SRV/BBS/KAVREN.ARC");
  expected.ticDir = "/SRV/BBS/INBOUND";
  expected.dscDir = "/SRV/BBS/DSC";
  EXPECT_EQ(settings, expected);
}

}  // namespace
}  // namespace kavren
