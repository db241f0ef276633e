/*
 * Checks that companionFiles derives the settings, area list and archiver list paths from the
 * program's own path, by swapping the extension and leaving the directory alone.
 */
#include "run/companions.h"

#include <gtest/gtest.h>

namespace kavren {
namespace {

TEST(Companions, NamesFollowTheProgramPath) {
  // An .exe ending is dropped in either letter case, but .ex and .exe1 stay part of the name. The
  // dot in "/srv/bbs.x/k" belongs to the directory, so nothing is cut there.
  const struct {
    const char* ownPath;
    const char* base;
  } cases[] = {
      {"D:\\TOOLS\\KAVREN.EXE", "D:\\TOOLS\\KAVREN."},
      {"/srv/bbs/kavren.exe", "/srv/bbs/kavren."},
      {"/usr/local/bin/kavren", "/usr/local/bin/kavren."},
      {"/srv/Board/Kavren", "/srv/Board/Kavren."},
      {"/srv/bbs/kavren.ex", "/srv/bbs/kavren.ex."},
      {"/srv/bbs/kavren.exe1", "/srv/bbs/kavren.exe1."},
      {"/srv/bbs.x/k", "/srv/bbs.x/k."},
      {"C:\\BBS.X\\K", "C:\\BBS.X\\K."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ownPath);
    CompanionFiles files = companionFiles(c.ownPath);
    EXPECT_EQ(files.settings, Text(c.base) + "CFG");
    EXPECT_EQ(files.areaList, Text(c.base) + "LST");
    EXPECT_EQ(files.arcList, Text(c.base) + "ARC");
  }
}

}  // namespace
}  // namespace kavren
