#pragma once

// A board of many areas for runs that are killed or that overlap: every area holds entries
// of files that exist and of files that are gone (KILLMISSED, on by default, rewrites each
// list), and new files, two of them archives whose FILE_ID.DIZ differs from every other (`cp`
// is the archiver).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren::testing {

// Every area's files and their bytes, by area number.
using AreaFiles = std::vector<std::map<std::string, std::string>>;

// Shows the first area whose files differ, and how many do.
inline void expectSameAreas(const AreaFiles& actual, const AreaFiles& expected) {
  int differing = 0;
  for (std::size_t area = 0; area < expected.size(); ++area) {
    if (actual.at(area) == expected[area]) continue;
    if (differing++ == 0) {
      EXPECT_EQ(actual[area], expected[area]) << "area " << area;
    }
  }
  EXPECT_EQ(differing, 0) << "areas that differ";
}

class BusyBoard : public ScratchBoard {
 public:
  static constexpr int areaCount = 50;

  // The name goes into the descriptions, to tell boards apart.
  explicit BusyBoard(const std::string& settings = "KILLMISSED Yes\r\n",
                     const std::string& name = "") {
    std::string areaList;
    for (int area = 0; area < areaCount; ++area) {
      const std::string directory = this->area(area);
      for (const char* kept : {"KEEP1.TXT", "KEEP2.TXT", "NEW3.TXT"}) {
        writeFile(directory + "/" + kept, "text\r\n");
      }
      for (const char* archive : {"NEW1.ZIP", "NEW2.ZIP"}) {
        writeFile(directory + "/" + archive, std::string(archive) + " of area " +
                                                 std::to_string(area) + name +
                                                 "\r\n  second line\r\n");
      }
      writeFile(directory + "/FILES.BBS", oldList());
      areaList += directory + "\r\n";
    }
    writeAreaList(areaList);
    writeSettings(settings);
    writeArchivers("ZIP cp\r\n");
  }

  std::string area(int number) const {
    return ScratchBoard::area("area" + std::to_string(100 + number).substr(1));
  }
  std::string list(int area) const { return this->area(area) + "/FILES.BBS"; }

  // The lists, and whatever else a run left in the areas.
  AreaFiles areas() const {
    AreaFiles contents(areaCount);
    for (int area = 0; area < areaCount; ++area) {
      for (const auto& entry : std::filesystem::directory_iterator(this->area(area))) {
        contents[area][entry.path().filename()] = readFile(entry.path());
      }
    }
    return contents;
  }

  // Each list before the run, and as the KILLMISSED rewrite leaves it.
  static std::string oldList() {
    return "KEEP1.TXT  Kept first\r\n  continued\r\n"
           "GONE1.ZIP  Gone first\r\n  continued too\r\n"
           "KEEP2.TXT  Kept second\r\n"
           "GONE2.ZIP  Gone second\r\n";
  }
  static std::string rewrittenList() {
    return "KEEP1.TXT  Kept first\r\n  continued\r\nKEEP2.TXT  Kept second\r\n";
  }
};

}  // namespace kavren::testing
