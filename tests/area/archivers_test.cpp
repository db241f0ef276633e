// Every line of the archiver list shipped for Linux boards (examples/kavren.arc), run through
// kavren on a real archive of its kind: only FILE_ID.DIZ comes out, whatever its letter case.
// Archives are made with the real tools; for the kinds that no free tool can write (RAR, ARC)
// the test writes a stored archive itself. The built-in reader reads most kinds; an external
// archiver only the kinds it cannot.

#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area/archive_extraction.h"
#include "area/area_test_support.h"
#include "config/board_lists.h"
#include "support/archive_makers.h"

namespace kavren {
namespace {

using testing::arcArchive;
using testing::byTool;
using testing::imaged;
using testing::lzhArchive;
using testing::Maker;
using testing::rarArchive;
using testing::tarred;
using testing::toolPresent;
using testing::writeFile;
using testing::written;

const std::string description = "Made for the test\r\n  Second line\r\n";
const std::vector<std::string> descriptionLines = {"Made for the test", "  Second line"};

// ---- The kinds ----------------------------------------------------------------------------------

struct Kind {
  std::string extension;
  std::vector<std::string> tools;  // to make the archive and to run the line
  Maker make;
};

void PrintTo(const Kind& kind, std::ostream* out) {
  *out << kind.extension;
}

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {
      {"ZIP", {"zip"}, byTool("zip -q")},
      {"7Z", {"7z"}, byTool("7z a -bso0 -bsp0")},
      {"RAR", {}, written(rarArchive)},
      {"LZH", {}, written(lzhArchive)},
      {"LHA", {"lha"}, byTool("lha aq")},
      {"CAB", {"gcab"}, byTool("gcab -c")},
      {"ISO", {"genisoimage"}, imaged()},
      {"TAR", {"tar"}, tarred("-cf")},
      {"TGZ", {"tar", "gzip"}, tarred("-czf")},
      {"TBZ", {"tar", "bzip2"}, tarred("-cjf")},
      {"TXZ", {"tar", "xz"}, tarred("-cJf")},
      {"GZ", {"tar", "gzip"}, tarred("-czf")},
      {"BZ2", {"tar", "bzip2"}, tarred("-cjf")},
      {"XZ", {"tar", "xz"}, tarred("-cJf")},
      {"ZST", {"tar", "zstd"}, tarred("--zstd -cf")},
      {"ARJ", {"arj", "7z"}, byTool("arj a -i -y")},
      {"ARC", {"unar"}, written(arcArchive)},
  };
  return all;
}

ArchiverList shippedArchivers() {
  testing::ScratchDir dir;
  writeFile(dir / "areas.lst", "");
  Settings settings =
      defaultSettings(Text(dir / "areas.lst"), KAVREN_SOURCE_DIR "/examples/kavren.arc");
  AreaList areas;
  ArchiverList archivers;
  Shortfalls shortfalls;
  EXPECT_TRUE(loadLists(settings, areas, archivers, shortfalls));
  return archivers;
}

TEST(ShippedArchiverList, HasALineForEveryKindTestedHere) {
  std::set<std::string> listed;
  for (const auto& archiver : shippedArchivers()) {
    if (archiver.extension.view() != std::string_view("\0", 1))
      listed.insert(archiver.extension.str());
  }
  std::set<std::string> tested;
  for (const auto& kind : kinds()) tested.insert(kind.extension);
  EXPECT_EQ(listed, tested);
}

class ArchiverLineTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    for (const auto& tool : GetParam().tools) {
      if (!toolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    for (const auto& archiver : shippedArchivers()) {
      if (archiver.extension.view() == GetParam().extension) archivers.append(archiver);
    }
    // The shell that runs the external archivers when COMSPEC is unset.
    scratch.host.unset("COMSPEC");
    writeFile(scratch.path("source/File_Id.Diz"), description);
    writeFile(scratch.path("source/readme.txt"), "not this\r\n");
    testing::makeDirectories(scratch.path("area"));
  }

  std::string make(const std::vector<std::string>& names) {
    std::string archive = scratch.path("area/FOO." + GetParam().extension);
    EXPECT_TRUE(GetParam().make(scratch.path("source"), archive, names));
    return archive;
  }

  std::vector<std::string> extract(const std::string& archive) {
    DescriptionLines lines;
    // These cases look at the lines alone.
    static_cast<void>(
        extractArchiveDescription(archivers, archive, "." + GetParam().extension, lines, 100, 60));
    return {lines.begin(), lines.end()};
  }

  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path("work"))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  testing::WorkingScratch scratch;
  ArchiverList archivers;
};

TEST_P(ArchiverLineTest, ExtractsOnlyTheDescriptionWhateverItsCase) {
  ASSERT_EQ(archivers.count(), 1u);
  const std::string archive = make({"File_Id.Diz", "readme.txt"});
  EXPECT_EQ(extract(archive), descriptionLines);
  // Nothing an archive holds reaches the working directory.
  EXPECT_TRUE(workFiles().empty());
  // Once more over what the first run left: no question holds it up.
  EXPECT_EQ(extract(archive), descriptionLines);
}

TEST_P(ArchiverLineTest, ArchiveWithoutDescriptionGivesNothing) {
  EXPECT_TRUE(extract(make({"readme.txt"})).empty());
  writeFile(scratch.path("area/BAD." + GetParam().extension), "not an archive\r\n");
  EXPECT_TRUE(extract(scratch.path("area/BAD." + GetParam().extension)).empty());
  EXPECT_TRUE(workFiles().empty());
}

// Archives that hold a directory named FILE_ID.DIZ (which `7z e` empties, flattened, into where
// it runs) or a link of that name to a file outside: neither is read, and nothing stays.
TEST_P(ArchiverLineTest, HostileDescriptionGivesNothingAndLeavesNothing) {
  if (GetParam().extension != "7Z" && GetParam().extension != "ZIP") GTEST_SKIP();
  writeFile(scratch.path("source/hostile/FILE_ID.DIZ/kavren.arc"), "ZIP touch RAN\r\n");
  writeFile(scratch.path("outside"), "secret\r\n");
  testing::makeDirectories(scratch.path("source/linked"));
  std::filesystem::create_symlink(scratch.path("outside"),
                                  scratch.path("source/linked/FILE_ID.DIZ"));
  for (const std::string folder : {"hostile", "linked"}) {
    const std::string archive = scratch.path("area/" + folder + "." + GetParam().extension);
    const std::string store = GetParam().extension == "ZIP" ? "zip -q -r -y " : "7z a -bso0 -snl ";
    ASSERT_TRUE(testing::shell("cd " + scratch.path("source/" + folder) + " && " + store + archive +
                               " FILE_ID.DIZ"));
    EXPECT_TRUE(extract(archive).empty()) << folder;
  }
  EXPECT_TRUE(workFiles().empty());
  EXPECT_EQ(testing::readFile(scratch.path("outside")), "secret\r\n");
}

INSTANTIATE_TEST_SUITE_P(Shipped, ArchiverLineTest, ::testing::ValuesIn(kinds()),
                         [](const auto& info) { return "Kind" + info.param.extension; });

}  // namespace
}  // namespace kavren
