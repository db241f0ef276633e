// The settings file shipped for a new board reads as its remarks say.

#include <gtest/gtest.h>

#include "config/settings.h"

namespace kavren {
namespace {

TEST(ExampleSettings, SetOnlyTheDirectoriesAndDropNothing) {
  Settings settings = defaultSettings("/SRV/BBS/KAVREN.LST", "/SRV/BBS/KAVREN.ARC");
  readSettings(KAVREN_SOURCE_DIR "/examples/new-board/kavren.cfg", settings);
  Settings expected = defaultSettings("/SRV/BBS/KAVREN.LST", "/SRV/BBS/KAVREN.ARC");
  expected.ticDir = "/SRV/BBS/INBOUND";
  expected.dscDir = "/SRV/BBS/DSC";
  EXPECT_EQ(settings, expected);
}

}  // namespace
}  // namespace kavren
