// The entry that a new file gets: its description's source, its layout and its line ends.

#include "area/entry_writer.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area/area_test_support.h"
#include "filesbbs/opened_list.h"

namespace kavren {
namespace {

using testing::readFile;
using testing::writeFile;

// Each test gets its own scratch directory and board. `lines` outlives a single entry, so text
// left over from one file would show up in the entry of the next one written in the same test.
class EntryWriterTest : public ::testing::Test {
 protected:
  // Writes the entry of area/NAME (with these bytes) into the list, a fresh one unless given;
  // returns the list.
  std::string entryOf(const std::string& name, const std::string& bytes = "",
                      const std::string& list = "") {
    // A second call within one test starts from no list at all, so the returned text holds just
    // the latest entry. An empty `list` argument means that no FILES.BBS exists beforehand, not
    // that an empty one does.
    std::filesystem::remove(scratch.path("area/FILES.BBS"));
    if (!list.empty()) writeFile(scratch.path("area/FILES.BBS"), list);
    // With `cp` as the archiver these bytes come back as the description, so a test sets what the
    // archive gives by choosing the bytes of the new file.
    writeFile(scratch.path("area/" + name), bytes);
    testing::OpenedList opened(scratch.path("area"), board.shortfalls);
    EXPECT_TRUE(opened.status());
    // The returned text is what the user is shown about the file; the entry itself goes through
    // the writer. Both are kept so that a test can check them separately.
    shown = writeEntry(newFile(name), board.board, opened.writer(), lines).str();
    EXPECT_TRUE(opened.writer().finish());
    return readFile(scratch.path("area/FILES.BBS"));
  }
  // The same file under two spellings: the first joins area and name with a backslash, the second
  // is the path that opens on the host. Error lines in the shortfalls name the second.
  NewFile newFile(const std::string& name) const {
    return {Text(scratch.path("area") + "\\" + name), scratch.path("area/" + name), Text(name)};
  }

  testing::WorkingScratch scratch;
  testing::TestBoard board;
  DescriptionLines lines;
  std::string shown;
};

// The name is padded to 12 columns and followed by a blank, the counter `[00]` and another blank,
// so the description starts after 13 + 4 + 1 = 18 characters.
TEST_F(EntryWriterTest, WithoutDescriptionWritesTheDefault) {
  EXPECT_EQ(entryOf("FOO.ZIP"), "FOO.ZIP      [00] No description found\r\n");
  EXPECT_EQ(shown, "No description found");
}

// One combination of sources for FOO.ZIP. `diz` also picks the archiver command, and
// `archiverRuns` tells whether that command may be started at all.
struct SourceCase {
  const char* title;
  const char* tic;  // nullptr: no record
  const char* diz;  // what the archive gives; nullptr: no FILE_ID.DIZ
  const char* dsc;
  std::string entry;
  bool archiverRuns;
};

// GoogleTest finds this by its name and argument types and prints the title when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const SourceCase& source, std::ostream* out) {
  *out << source.title;
}

class DescriptionSourceTest : public EntryWriterTest,
                              public ::testing::WithParamInterface<SourceCase> {};

// The sources are asked in the order TIC, archive, DSC, and the first with text wins. Every case
// has at least one that yields, so the shown text is the same throughout.
TEST_P(DescriptionSourceTest, TakesTheFirstSourceThatYields) {
  const SourceCase& source = GetParam();
  if (source.tic != nullptr) board.addTic("FOO.ZIP", {source.tic});
  if (source.dsc != nullptr) board.addDsc("FOO.ZIP", {source.dsc});
  // `:` is the shell command that succeeds and does nothing. The archiver is found and runs but
  // extracts no file, which differs from an archiver that cannot be found.
  board.addArchiver("ZIP", source.diz != nullptr ? "cp" : ":");
  EXPECT_EQ(entryOf("FOO.ZIP", source.diz != nullptr ? source.diz : ""), source.entry);
  EXPECT_EQ(shown, "Description extracted");
  // A TIC description must spare the archiver run, and the entry alone would not reveal a needless
  // one. The recorded commands do: none for TicFirst, one for each other case.
  EXPECT_EQ(scratch.commands().size(), source.archiverRuns ? 1u : 0u);
}

// The titles become part of the test names, so each must be unique and made of letters and digits
// alone.
INSTANTIATE_TEST_SUITE_P(
    Order, DescriptionSourceTest,
    ::testing::Values(
        SourceCase{"TicFirst", "From the TIC", "From the archive\r\n", "From the DSC",
                   "FOO.ZIP      [00] From the TIC\r\n", false},
        // An empty description is none: the later sources are asked.
        SourceCase{"EmptyTicFallsToTheArchive", "", "From the archive\r\n", "From the DSC",
                   "FOO.ZIP      [00] From the archive\r\n", true},
        SourceCase{"EmptyTicFallsToTheDsc", "", nullptr, "From the DSC",
                   "FOO.ZIP      [00] From the DSC\r\n", true},
        SourceCase{"ArchiveBeforeDsc", nullptr, "From the archive\r\nLine 2\r\n", "From the DSC",
                   "FOO.ZIP      [00] From the archive\r\n" + std::string(36, ' ') + "Line 2\r\n",
                   true},
        SourceCase{"DscWhenTheArchiveGivesNothing", nullptr, nullptr, "From the DSC",
                   "FOO.ZIP      [00] From the DSC\r\n", true}),
    [](const auto& info) { return std::string(info.param.title); });

// These records have no description lines at all, where the table above uses a single empty line.
// Both count as no description. No archiver is set for ZIP here, so nothing stands between the two
// records and the default.
TEST_F(EntryWriterTest, EmptyTicAndDscGiveTheDefault) {
  board.addTic("FOO.ZIP", {});
  board.addDsc("FOO.ZIP", {});
  EXPECT_EQ(entryOf("FOO.ZIP"), "FOO.ZIP      [00] No description found\r\n");
  EXPECT_EQ(shown, "No description found");
}

// A missing archiver is no missing description: the file waits for the next run.
TEST_F(EntryWriterTest, MissingArchiverLeavesTheFileForTheNextRun) {
  board.addArchiver("ZIP", "no-such-archiver -x");
  EXPECT_EQ(entryOf("FOO.ZIP"), "");
  // The message names the program alone; the `-x` that follows it in the command is left out.
  EXPECT_EQ(shown, "Archiver no-such-archiver not found");
  EXPECT_EQ(board.shortfalls.lines(),
            std::vector<std::string>{"Error : " + scratch.path("area/FOO.ZIP") +
                                     " cannot be entered in FILES.BBS this run: Archiver "
                                     "no-such-archiver not found"});
}

// Forty lines from the archive or from a TIC's long description.
TEST_F(EntryWriterTest, WritesAtMostMaxDescriptionLines) {
  std::string diz;
  std::vector<Text> longDescription;
  for (int i = 1; i <= 40; ++i) {
    diz += "Line " + std::to_string(i) + "\r\n";
    longDescription.emplace_back("Line " + std::to_string(i));
  }
  // The limit counts the first line too, so ten lines mean one beside the name and nine indented
  // ones.
  board.settings.maxDescriptionLines = 10;
  board.addArchiver("ZIP", "cp");
  board.addTic("BAR.ZIP", longDescription);
  // FOO.ZIP has no TIC and takes the archive's lines. BAR.ZIP holds the same bytes, but its TIC
  // comes first, so the limit is checked on both routes.
  for (const std::string name : {"FOO.ZIP", "BAR.ZIP"}) {
    std::string expected = name + "      [00] Line 1\r\n";
    for (int i = 2; i <= 10; ++i)
      expected += std::string(36, ' ') + "Line " + std::to_string(i) + "\r\n";
    EXPECT_EQ(entryOf(name, diz), expected);
  }
}

TEST_F(EntryWriterTest, CutsFurtherLinesAndTheDefaultLineAt255) {
  const std::string longText(300, 'x');
  board.addArchiver("ZIP", "cp");
  // The indent counts towards the limit and the line end does not: 36 blanks + 219 characters =
  // 255.
  EXPECT_EQ(entryOf("FOO.ZIP", "first\r\n" + longText + "\r\n"),
            "FOO.ZIP      [00] first\r\n" + std::string(36, ' ') + std::string(219, 'x') + "\r\n");
  board.settings.defaultDescription = Text(longText);
  // No archiver is set for ARJ, so the default is used. It stands on the name line, where 18
  // characters come before it: 18 + 237 = 255.
  EXPECT_EQ(entryOf("BAR.ARJ"), "BAR.ARJ      [00] " + std::string(237, 'x') + "\r\n");
}

// A percent sign must reach the list unchanged, never taken as a format. The counter is not padded
// either: `N/A` is one character shorter than `[00]`, so the description moves one column to the
// left.
TEST_F(EntryWriterTest, CounterAndDefaultAreWrittenAsText) {
  board.settings.downloadCounter = "N/A";
  board.settings.defaultDescription = "100% %s unknown";
  EXPECT_EQ(entryOf("FOO.ZIP"), "FOO.ZIP      N/A 100% %s unknown\r\n");
  EXPECT_EQ(shown, "100% %s unknown");
}

// A line end inside a text would split the entry in two, and a Ctrl-Z would mark the end of the
// list. Each such byte becomes one blank, so CR LF gives two, and a blank made at the end of the
// text stays.
TEST_F(EntryWriterTest, LineBreakingBytesInWrittenTextsBecomeBlanks) {
  board.settings.downloadCounter = "[\x1a]";
  board.addTic("FOO.ZIP", {"one\ntwo\rthree\x1a"});
  EXPECT_EQ(entryOf("FOO.ZIP"), "FOO.ZIP      [ ] one two three \r\n");
  board.settings.defaultDescription = "no\r\ndescription";
  EXPECT_EQ(entryOf("BAR.ZIP"), "BAR.ZIP      [ ] no  description\r\n");
}

TEST_F(EntryWriterTest, LongNameStaysWholeAndItsExtensionSelects) {
  board.addArchiver("ZIP", "cp");
  // The name has 16 characters, more than the 12 columns, so one blank follows it and the rest of
  // the line moves right.
  EXPECT_EQ(entryOf("LONGFILENAME.ZIP", "Long\r\n"), "LONGFILENAME.ZIP [00] Long\r\n");
}

TEST_F(EntryWriterTest, WritesInTheListStyleAndEndsAnOpenLastLineFirst) {
  board.addArchiver("ZIP", "cp");
  // The list ends its lines with LF, so the description's CR LF becomes LF too. The unfinished
  // line `open` is ended first, or the new name would be glued to it.
  EXPECT_EQ(entryOf("FOO.ZIP", "a\r\nb\r\n", "OLD.ZIP\nopen"),
            "OLD.ZIP\nopen\nFOO.ZIP      [00] a\n" + std::string(36, ' ') + "b\n");
}

TEST_F(EntryWriterTest, OpenLastLineIsEndedOnceBeforeTheFirstEntry) {
  writeFile(scratch.path("area/FILES.BBS"), "OLD.ZIP  open");
  // One opened list takes both entries here, unlike entryOf(), which opens a new one for each
  // call. The existing list has no line end to copy, and CR LF is used.
  testing::OpenedList opened(scratch.path("area"), board.shortfalls);
  ASSERT_TRUE(opened.status());
  for (const std::string name : {"A.ZIP", "B.ZIP"}) {
    writeFile(scratch.path("area/" + name), "");
    writeEntry(newFile(name), board.board, opened.writer(), lines);
  }
  // The list is read without finish(): an entry added at the end of a list is in the file as soon
  // as writeEntry() returns.
  EXPECT_EQ(readFile(scratch.path("area/FILES.BBS")),
            "OLD.ZIP  open\r\nA.ZIP        [00] No description found\r\n"
            "B.ZIP        [00] No description found\r\n");
}

TEST_F(EntryWriterTest, EntryThatCannotBeWrittenIsShownSo) {
  // Entries that go in front of the Ctrl-Z, through a temporary list that cannot be made.
  const std::string list = "OLD.ZIP  old\r\n\x1a" + std::string(200, 't');
  writeFile(scratch.path("area/FILES.BBS"), list);
  // A directory under the temporary list's name makes creating that file fail, which is where the
  // `Is a directory` in the error line comes from.
  testing::makeDirectories(scratch.path("area/$KAVREN$.TMP"));
  writeFile(scratch.path("area/FOO.ZIP"), "");
  testing::OpenedList opened(scratch.path("area"), board.shortfalls);
  ASSERT_TRUE(opened.status());
  EXPECT_EQ(writeEntry(newFile("FOO.ZIP"), board.board, opened.writer(), lines).str(),
            "Entry could not be written");
  EXPECT_EQ(board.shortfalls.lines(),
            std::vector<std::string>{"Error : " + scratch.path("area/FOO.ZIP") +
                                     " cannot be entered in FILES.BBS: Is a directory"});
  // The failed entry leaves nothing pending: finish() still succeeds, and the list keeps its
  // bytes, the 200 behind the Ctrl-Z included.
  EXPECT_TRUE(opened.writer().finish());
  EXPECT_EQ(readFile(scratch.path("area/FILES.BBS")), list);
}

}  // namespace
}  // namespace kavren
