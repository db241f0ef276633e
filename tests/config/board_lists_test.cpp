#include "config/board_lists.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/native.h"
#include "support/scratch.h"

namespace kavren {
namespace {

using testing::ScratchDir;
using testing::writeFile;

std::vector<std::string> areasOf(const AreaList& areas) {
  std::vector<std::string> paths;
  for (const auto& [path, unused] : areas) paths.push_back(path.str());
  return paths;
}

struct Archiver {
  std::string extension;
  std::string command;
  bool operator==(const Archiver&) const = default;
};

std::vector<Archiver> archiversOf(const ArchiverList& archivers) {
  std::vector<Archiver> records;
  for (const ArchiverRecord& record : archivers) {
    records.push_back({record.extension.str(), record.command.str()});
  }
  return records;
}

class BoardListsTest : public ::testing::Test {
 protected:
  BoardListsTest() {
    settings.areaList = Text(scratch / "kavren.LST");
    settings.arcList = Text(scratch / "kavren.ARC");
  }

  // Upper case, as the list reader leaves every area path.
  std::string area(const std::string& relative) const {
    return upperCase(scratch / relative).str();
  }

  // An area list that cannot be opened: reported, the archiver list left unread, and the
  // failure handed back for the run to end.
  void expectRunEnds() {
    writeFile(settings.arcList.str(), "zip unzip\r\n");
    host::native::flushOutput();
    ::testing::internal::CaptureStdout();
    const FileDone loaded = loadLists(settings, areas, archivers, shortfalls);
    host::native::flushOutput();
    // Captured in text mode on Windows, where the CR goes.
    std::string screen = ::testing::internal::GetCapturedStdout();
    std::erase(screen, '\r');
    EXPECT_EQ(screen, "Error : " + settings.areaList.str() + " not found\n");
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.failure().file, settings.areaList);
    EXPECT_EQ(loaded.failure().step, FileStep::open);
    EXPECT_TRUE(archivers.empty());
  }

  ScratchDir scratch;
  Settings settings = defaultSettings("", "");
  AreaList areas;
  ArchiverList archivers;
  Shortfalls shortfalls;
};

TEST_F(BoardListsTest, AreaLinesBecomeSortedDistinctExistingPaths) {
  for (const char* directory : {"a", "b", "files/area1", "files/area"}) {
    testing::makeDirectories(scratch / directory);
  }
  writeFile(scratch / "plain.txt", "");
  const std::string root = scratch.path();
  const std::vector<std::string> lines = {
      "",
      root + "/b",                // upper-cased
      "  " + root + "/A/  ",      // blanks and one trailing separator go
      root + "/a\\",              // the same area again
      root + "/files/area1/*.*",  // the `*` takes the character before it along
      root + "/files/AREA1 * NOTE",
      root + "/files/area1*",
      "*" + root + "/a",  // a `*` in column 1 or 2 leaves nothing
      "x*" + root + "/b",
      root + "/missing",
      root + "/plain.txt",  // any entry counts
  };
  std::string list;
  for (const std::string& line : lines) list += line + "\r\n";
  writeFile(settings.areaList.str(), list);
  writeFile(settings.arcList.str(), "");

  ASSERT_TRUE(loadLists(settings, areas, archivers, shortfalls));

  EXPECT_EQ(areasOf(areas), (std::vector<std::string>{area("A"), area("B"), area("FILES/AREA"),
                                                      area("FILES/AREA1"), area("PLAIN.TXT")}));
  // A missing area is named by its host path where the host resolves one (the existing part
  // spelled as on disk), else as the area list names it (Windows).
#ifdef _WIN32
  const std::string missing = upperCase(root).str() + "\\MISSING";
#else
  const std::string missing = root + "/MISSING";
#endif
  EXPECT_EQ(shortfalls.lines(),
            (std::vector<std::string>{"Error : area *" + area("A") + " not found, passed over",
                                      "Error : area X*" + area("B") + " not found, passed over",
                                      "Error : area " + missing + " not found, passed over"}));
}

// The system ends a path at a NUL: the area is found as what stands before it.
TEST_F(BoardListsTest, AreaPathHoldingANulIsFoundAsTheSystemReadsIt) {
  testing::makeDirectories(scratch / "a");
  const std::string nul(1, '\0');
  writeFile(settings.areaList.str(), scratch / ("a" + nul + "x\r\n"));
  writeFile(settings.arcList.str(), "");

  ASSERT_TRUE(loadLists(settings, areas, archivers, shortfalls));

  EXPECT_EQ(areasOf(areas), (std::vector<std::string>{area("A") + nul + "X"}));
}

TEST_F(BoardListsTest, EmptyAreaListGivesNoAreas) {
  writeFile(settings.areaList.str(), "");
  ASSERT_TRUE(loadLists(settings, areas, archivers, shortfalls));
  EXPECT_EQ(areas.count(), 0u);
}

TEST_F(BoardListsTest, MissingAreaListEndsTheRun) {
  expectRunEnds();
}

TEST_F(BoardListsTest, AreaListNamingADirectoryCountsAsMissing) {
  settings.areaList = Text(scratch.path());
  expectRunEnds();
}

TEST_F(BoardListsTest, ArchiverLines) {
  const std::string nul(1, '\0');
  struct Case {
    std::string list;
    std::vector<Archiver> records;
  };
  const std::vector<Case> cases = {
      {"zip pkunzip -o\r\nARJ: ARJ E\r\nZIPX UNZIP -o\r\nrar unrar e\r\nrar 7z x\r\n",
       {{"ZIP", "pkunzip -o"},
        {"ARJ", "ARJ E"},
        {"ZIP", "UNZIP -o"},
        {"RAR", "unrar e"},
        {"RAR", "7z x"},
        {nul, ""}}},
      // An extension alone takes the next non-empty line as its command.
      {"lzh\r\n\r\nlha x\r\narj", {{"LZH", "lha x"}, {"ARJ", ""}}},
      {"zip\tunzip -o -C\n7z 7z e\n", {{"ZIP", "unzip -o -C"}, {"7Z", "7z e"}, {nul, ""}}},
      {"", {{nul, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    writeFile(settings.areaList.str(), "");
    writeFile(settings.arcList.str(), c.list);
    ArchiverList read;
    ASSERT_TRUE(loadLists(settings, areas, read, shortfalls));
    EXPECT_EQ(archiversOf(read), c.records);
  }
}

TEST_F(BoardListsTest, MissingArchiverListLeavesNoArchiversAndTheRunGoesOn) {
  testing::makeDirectories(scratch / "a");
  writeFile(settings.areaList.str(), scratch / "a\r\n");
  ASSERT_TRUE(loadLists(settings, areas, archivers, shortfalls));
  EXPECT_EQ(areas.count(), 1u);
  EXPECT_TRUE(archivers.empty());
}

// The lines the set-up check reads, each "number text" (with " -> area" for an area line);
// "error n" when the list cannot be read.
std::string shownLine(const ListLine& line) {
  return std::to_string(line.number) + " " + line.text.str();
}
std::string shownLine(const AreaLine& line) {
  return shownLine(line.line) + " -> " + line.area.str();
}
template <class Line>
std::vector<std::string> checkedLines(const Result<std::vector<Line>>& read) {
  if (!read) return {"error " + std::to_string(read.failure().error)};
  std::vector<std::string> lines;
  for (const Line& line : *read) lines.push_back(shownLine(line));
  return lines;
}

TEST_F(BoardListsTest, CheckedLinesOrWhyTheListCannotBeOpened) {
  testing::makeDirectories(scratch / "a");
  writeFile(settings.areaList.str(), scratch / "a\r\n" + scratch / "b\r\n");
  writeFile(settings.arcList.str(), "zip unzip -o\r\nrar unrar e\r\narj\r\n");
  using Lines = std::vector<std::string>;
  EXPECT_EQ(checkedLines(areaLines(settings.areaList)),
            (Lines{"1 " + area("a") + " -> " + area("a"), "2 " + area("b") + " -> " + area("b")}));
  EXPECT_EQ(checkedLines(archiverCommands(settings.arcList)), (Lines{"1 unzip -o", "2 unrar e"}));
  const Lines notOpened = {"error " + std::to_string(ENOENT)};
  for (const Text& path : {Text(scratch / "absent"), Text(scratch.path())}) {
    SCOPED_TRACE(path.str());
    EXPECT_EQ(checkedLines(areaLines(path)), notOpened);
    EXPECT_EQ(checkedLines(archiverCommands(path)), notOpened);
  }
}

}  // namespace
}  // namespace kavren
