// Every line of the archiver list shipped for Linux boards (examples/kavren.arc), run through
// kavren on a real archive of its kind: only FILE_ID.DIZ comes out, whatever its letter case.
// Archives are made with the real tools; for the kinds that no free tool can write (LZH, RAR,
// ARC) the test writes a stored archive itself.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area/archive_extraction.h"
#include "area/area_test_support.h"
#include "lists/board_lists.h"

namespace kavren {
namespace {

using testing::writeFile;

const std::string description = "Made for the test\r\n  Second line\r\n";
const std::vector<std::string> descriptionLines = {"Made for the test", "  Second line"};

bool toolPresent(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// ---- Stored archives of the kinds without a free writer ---------------------------------------

void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint16_t crc16(std::string_view data) {
  std::uint16_t crc = 0;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

std::uint32_t crc32(std::string_view data) {
  std::uint32_t crc = 0xffffffff;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

constexpr std::uint32_t dosTime = ((2024 - 1980) << 25) | (1 << 21) | (1 << 16);

struct Member {
  std::string name;
  std::string data;
};

std::string lzhArchive(const std::vector<Member>& members) {
  std::string out;
  for (const auto& member : members) {
    std::string header = "-lh0-";
    put(header, member.data.size(), 4);
    put(header, member.data.size(), 4);
    put(header, dosTime, 4);
    header += std::string("\x20\x00", 2);
    put(header, member.name.size(), 1);
    header += member.name;
    put(header, crc16(member.data), 2);
    unsigned sum = 0;
    for (unsigned char byte : header) sum += byte;
    put(out, header.size(), 1);
    put(out, sum & 0xff, 1);
    out += header + member.data;
  }
  return out + '\0';
}

std::string rarArchive(const std::vector<Member>& members) {
  auto block = [](const std::string& body) {
    std::string out;
    put(out, crc32(body) & 0xffff, 2);
    return out + body;
  };
  std::string archiveHeader = "\x73";
  put(archiveHeader, 0, 2);
  put(archiveHeader, 13, 2);
  put(archiveHeader, 0, 6);
  std::string out = std::string("Rar!\x1a\x07\x00", 7) + block(archiveHeader);
  for (const auto& member : members) {
    std::string header = "\x74";
    put(header, 0x8000, 2);
    put(header, 32 + member.name.size(), 2);
    put(header, member.data.size(), 4);
    put(header, member.data.size(), 4);
    put(header, 0, 1);
    put(header, crc32(member.data), 4);
    put(header, dosTime, 4);
    put(header, 20, 1);
    put(header, 0x30, 1);
    put(header, member.name.size(), 2);
    put(header, 0x20, 4);
    out += block(header + member.name) + member.data;
  }
  std::string end = "\x7b";
  put(end, 0x4000, 2);
  put(end, 7, 2);
  return out + block(end);
}

std::string arcArchive(const std::vector<Member>& members) {
  std::string out;
  for (const auto& member : members) {
    std::string name = member.name.substr(0, 12);
    out += "\x1a\x02" + name + std::string(13 - name.size(), '\0');
    put(out, member.data.size(), 4);
    put(out, dosTime >> 16, 2);
    put(out, 0, 2);
    put(out, crc16(member.data), 2);
    put(out, member.data.size(), 4);
    out += member.data;
  }
  return out + std::string("\x1a\x00", 2);
}

// ---- The kinds ----------------------------------------------------------------------------------

// Makes `archive` from the named files of `source`.
using Maker = std::function<bool(const std::string& source, const std::string& archive,
                                 const std::vector<std::string>& names)>;

std::string joined(const std::vector<std::string>& names, const std::string& prefix) {
  std::string text;
  for (const auto& name : names) text.append(" '").append(prefix).append(name).append("'");
  return text;
}

Maker byTool(const std::string& command) {
  return [command](const std::string& source, const std::string& archive, const auto& names) {
    return shell("cd '" + source + "' && " + command + " '" + archive + "'" + joined(names, ""));
  };
}

// Members named ./NAME, as `tar -C dir .` writes them.
Maker tarred(const std::string& option) {
  return [option](const std::string& source, const std::string& archive, const auto& names) {
    return shell("tar -C '" + source + "' " + option + " '" + archive + "'" + joined(names, "./"));
  };
}

Maker written(std::string (*format)(const std::vector<Member>&)) {
  return [format](const std::string& source, const std::string& archive, const auto& names) {
    std::vector<Member> members;
    for (const auto& name : names)
      members.push_back({name, testing::readFile(source + '/' + name)});
    writeFile(archive, format(members));
    return true;
  };
}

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
      {"ZIP", {"zip", "unzip"}, byTool("zip -q")},
      {"7Z", {"7z"}, byTool("7z a -bso0 -bsp0")},
      {"ARJ", {"arj", "7z"}, byTool("arj a -i -y")},
      {"LZH", {"unar"}, written(lzhArchive)},
      {"LHA", {"unar"}, written(lzhArchive)},
      {"RAR", {"unar"}, written(rarArchive)},
      {"ARC", {"unar"}, written(arcArchive)},
      {"TAR", {"tar", "unar"}, tarred("-cf")},
      {"TGZ", {"tar", "gzip", "unar"}, tarred("-czf")},
      {"TBZ", {"tar", "bzip2", "unar"}, tarred("-cjf")},
      {"TXZ", {"tar", "xz", "unar"}, tarred("-cJf")},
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
  EXPECT_TRUE(loadLists(settings, areas, archivers));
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
    scratch.host.set("COMSPEC", "/bin/sh");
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
    extractArchiveDescription(archivers, archive, "." + GetParam().extension, lines, 100);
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
  EXPECT_EQ(workFiles(), std::vector<std::string>{"File_Id.Diz"});
  // Once more over what the first run left: no question holds it up.
  EXPECT_EQ(extract(archive), descriptionLines);
}

TEST_P(ArchiverLineTest, ArchiveWithoutDescriptionGivesNothing) {
  EXPECT_TRUE(extract(make({"readme.txt"})).empty());
  writeFile(scratch.path("area/BAD." + GetParam().extension), "not an archive\r\n");
  EXPECT_TRUE(extract(scratch.path("area/BAD." + GetParam().extension)).empty());
  EXPECT_TRUE(workFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Shipped, ArchiverLineTest, ::testing::ValuesIn(kinds()),
                         [](const auto& info) { return "Kind" + info.param.extension; });

}  // namespace
}  // namespace kavren
