// One area's pass: which entries stay, which files are added, what the screen shows, and how
// the list is rewritten (on a real disk).

#include "area/area_processor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area/area_test_support.h"
#include "host/native.h"

namespace kavren {
namespace {

using testing::exists;
using testing::readFile;
using testing::writeFile;

// The screen shows a name's first 12 characters.
std::string column(const std::string& name) {
  // Cut before it is padded, so "LONGFILENAME.ZIP" becomes "LONGFILENAME".
  return testing::nameColumn(name.substr(0, 12));
}
// The entry a list gains for a file without a description. Pass the name as spelled on disk, and
// "\n" as the end for a Unix list. The name goes through the 12-character column, so tests with a
// longer or quoted name write the expected line out in full.
std::string entry(const std::string& name, const std::string& end = "\r\n") {
  return column(name) + " [00] No description found" + end;
}
// The screen names files in upper case, so callers pass it that way: a file "readme" is entered as
// entry("readme") but reported as added("README").
std::string added(const std::string& name) {
  return column(name) + " : No description found";
}
// The closing ", skipped" matters: the test without LOGSKIPPED picks these lines out of the
// expected screen by that ending.
std::string listed(const std::string& name) {
  return column(name) + " : Already in FILES.BBS, skipped";
}
// Unlike the lines for files, this one has the name in quotes and neither cut nor padded.
std::string missing(const std::string& name) {
  return "Deleting missing file '" + name + "'";
}

// Runs processArea on a scratch directory and compares the screen and the files left behind.
// GoogleTest builds a new fixture for each test, so neither files nor settings carry over. A test
// lays out the area and changes board.settings first, then calls process().
class AreaProcessorTest : public ::testing::Test {
 protected:
  // Made as "Area" while the pass is told "AREA", so on a case-sensitive disk each test also
  // depends on the directory being found whatever its letter case.
  void SetUp() override { testing::makeDirectories(scratch.path("Area")); }

  // The area as the area list names it: its last component in upper case.
  std::string area() const { return scratch.path("AREA"); }
  // The tests' own reads and writes go straight to the disk, so this uses the directory's real
  // spelling, not that of area().
  std::string inArea(const std::string& name) const { return scratch.path("Area/" + name); }
  // The files are empty; their names are what counts. A name may hold a directory, as
  // "SUB/FOO.ZIP" does.
  void addFiles(const std::vector<std::string>& names) const {
    for (const auto& name : names) writeFile(inArea(name), "");
  }

  // Runs the area's pass; the screen lines after the one naming the area.
  std::vector<std::string> process() {
    std::vector<std::string> lines;
    // For passes that must succeed. A test that expects a failure calls the overload below and
    // looks at the result itself.
    EXPECT_TRUE(process(lines));
    return lines;
  }
  // The same into `lines`, and what the pass handed back.
  Result<AreaChanges, FileFailure> process(std::vector<std::string>& lines) {
    // Output still held by the host layer from before would otherwise land in the captured text.
    host::native::flushOutput();
    ::testing::internal::CaptureStdout();
    // The second flush must come before the capture ends, or the pass's last lines could be
    // missing from the text.
    Result<AreaChanges, FileFailure> processed = processArea(Text(area()), board.board);
    host::native::flushOutput();
    const std::string screen = ::testing::internal::GetCapturedStdout();
    // Splits at CR LF and leaves the ending out. For "A\r\nB\r\n", start and end run 0 and 1, then
    // 3 and 4, and the search from 6 finds nothing. Text after the last CR LF is not collected.
    // The lines are appended, so `lines` must come in empty for the check of the first one to
    // hold.
    for (std::size_t start = 0, end; (end = screen.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      lines.push_back(screen.substr(start, end - start));
    }
    // The test for emptiness comes first because front() on an empty vector is undefined. A failed
    // EXPECT does not stop the function, so the erase needs its own check.
    EXPECT_FALSE(lines.empty() || lines.front() != "Processing directory " + area());
    if (!lines.empty()) lines.erase(lines.begin());
    return processed;
  }

  testing::WorkingScratch scratch;
  // Starts with missing and skipped files both reported, which the expected screens below rely on;
  // tests switch either off in board.settings.
  testing::TestBoard board;
};

// An area of many entries, its list longer than the reader's buffer: entries on both sides of
// the reader's pieces stay or go as in a small area.
TEST_F(AreaProcessorTest, LargeAreaKeepsAndDropsItsEntriesAsASmallOne) {
  board.settings.killMissed = true;
  // With this on, the screen would also have a line for each of the 23975 files that are already
  // listed.
  board.settings.logSkipped = false;
  std::string list;
  std::string kept;
  std::vector<std::string> screen;
  // An entry takes 36 bytes plus its number twice, so 46 for a five-digit number. The whole list
  // comes to about 1 MB, more than sixteen buffers of 64 KiB.
  for (int i = 0; i < 24000; ++i) {
    const std::string number = std::to_string(i);
    const std::string name = std::string("F").append(number).append(".ZIP");
    const std::string lines =
        std::string(name).append("  file ").append(number).append("\r\n   | its second line\r\n");
    list += lines;
    // Leaves 25 entries without a file, 0, 997, 1994 and so on to 23928, spread over the whole
    // list so that dropped entries lie in many different pieces of the reading.
    if (i % 997 == 0) {
      screen.push_back(missing(name));
    } else {
      kept += lines;
      // Lower case on disk against upper case in the list, so the entry stays only if the match
      // ignores case.
      writeFile(inArea(std::string("f").append(number).append(".zip")), "");
    }
  }
  writeFile(inArea("FILES.BBS"), list);
  EXPECT_EQ(process(), screen);
  // Compared byte for byte: a dropped entry must take its second line with it, and a kept one must
  // keep its own.
  EXPECT_EQ(readFile(inArea("FILES.BBS")), kept);
}

// One area before and after a pass. Both AreaCaseTest tests run each case.
struct AreaCase {
  // Also becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* title;
  std::optional<std::string> list;  // FILES.BBS before the run; none without
  std::vector<std::string> files;   // the other files of the area
  // When true, entries without a file are dropped from the list; when false they are reported but
  // stay.
  bool killMissed;
  std::string listAfter;
  // The lines after the one naming the area, with skipped files reported. Missing entries come
  // first, in list order, then the files sorted by upper-case name: "FILES" precedes "FILE_ID.DIZ"
  // because 'S' sorts before '_'.
  std::vector<std::string> screen;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const AreaCase& area, std::ostream* out) {
  *out << area.title;
}

class AreaCaseTest : public AreaProcessorTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(AreaCaseTest, KeepsReportsAndAdds) {
  const AreaCase& area = GetParam();
  // No list and an empty list differ: with nullopt there is no FILES.BBS and the pass has to
  // create it, with "" there is an empty one.
  if (area.list) writeFile(inArea("FILES.BBS"), *area.list);
  addFiles(area.files);
  board.settings.killMissed = area.killMissed;
  EXPECT_EQ(process(), area.screen);
  EXPECT_EQ(readFile(inArea("FILES.BBS")), area.listAfter);
  // A rewrite goes through this file and must not leave it behind. The check is limited to
  // killMissed because ListFilesAreNeverEntered, which runs without it, puts an ordinary file of
  // that name in the area.
  if (area.killMissed) {
    EXPECT_FALSE(exists(inArea("$KAVREN$.TMP")));
  }
}

// Without LOGSKIPPED the same entries come, and the lines of the skipped files go.
TEST_P(AreaCaseTest, AddsTheSameWithoutReportingSkippedFiles) {
  const AreaCase& area = GetParam();
  if (area.list) writeFile(inArea("FILES.BBS"), *area.list);
  addFiles(area.files);
  board.settings.killMissed = area.killMissed;
  board.settings.logSkipped = false;
  std::vector<std::string> screen = area.screen;
  // Takes out the lines made by listed(). Those ending in "Name cannot be listed" stay, since such
  // a file is refused, not skipped.
  std::erase_if(screen, [](const std::string& line) { return line.ends_with(", skipped"); });
  EXPECT_EQ(process(), screen);
  EXPECT_EQ(readFile(inArea("FILES.BBS")), area.listAfter);
}

using namespace std::string_literals;
// Two such lines make a list of about 10000 bytes, which still fits in one buffer, so this tries
// the length of a line and not the buffer's end.
const std::string longText(5000, 't');

// An LF list whose lines meet the ends of the reading's 64 KiB buffers: a kept line longer than
// a buffer ahead of the first dropped one, a CR LF cut by a buffer's end, a dropped line cut by
// one, and last a lone CR and a line without its end.
constexpr std::size_t buffer = std::size_t{64} * 1024;
// The offsets are exact, so changing one length shifts all that follows. The first two lines end
// at buffer + 120. BAR.ZIP's text then runs to 2 * buffer - 1, which puts its CR in the last byte
// of the second buffer and its LF in the first byte of the third. BAZ.ZIP's line ends at 3 *
// buffer - 5, so "GONE2" closes the third buffer and ".ZIP y" opens the fourth.
const std::vector<std::string> acrossBuffers = {
    "FOO.ZIP " + std::string(buffer + 100, 'a') + "\n",
    "GONE.ZIP x\n",
    "BAR.ZIP " + std::string(buffer - 129, 'b') + "\r\n",
    "BAZ.ZIP " + std::string(buffer - 15, 'c') + "\n",
    "GONE2.ZIP y\n",
    "QUX.ZIP z\r",
    "  tail"};

// The first line's ending sets the list's style, and a rewrite gives it to the kept lines before
// the Ctrl-Z. In an LF list "\r\n" becomes "\n"; in a CR LF list a lone CR becomes "\r\n", while a
// lone LF is text and stays. If nothing is dropped, the old bytes stay. Two more cases depend on
// exact lengths: in DroppedLastLineWhoseCrEndsABuffer the list is exactly one buffer long, and in
// NameAcrossABufferEndInAListOnlyRead the second name starts at buffer - 3, so it splits into
// "BAR" and "BAZ.ZIP".
INSTANTIATE_TEST_SUITE_P(
    Lists, AreaCaseTest,
    ::testing::Values(
        AreaCase{"NoList",
                 std::nullopt,
                 {"FOO.ZIP", "readme"},
                 false,
                 entry("FOO.ZIP") + entry("readme"),
                 {added("FOO.ZIP"), added("README")}},
        AreaCase{"EmptyListThatDropsNothingIsNotRewritten",
                 "",
                 {"FOO.ZIP"},
                 true,
                 entry("FOO.ZIP"),
                 {added("FOO.ZIP")}},
        AreaCase{"EmptyListAppended", "", {"FOO.ZIP"}, false, entry("FOO.ZIP"), {added("FOO.ZIP")}},
        AreaCase{"TitleLineGoesWithItsLines",
                 "Area: Utilities\r\n  about them\r\nFOO.ZIP  Foo\r\n  more\r\n",
                 {"FOO.ZIP"},
                 true,
                 "FOO.ZIP  Foo\r\n  more\r\n",
                 {missing("AREA:"), listed("FOO.ZIP")}},
        AreaCase{"MissingReportedButKept",
                 "GONE.ZIP gone\r\n  more\r\n",
                 {},
                 false,
                 "GONE.ZIP gone\r\n  more\r\n",
                 {missing("GONE.ZIP")}},
        AreaCase{"LinesAheadOfTheFirstEntryStay",
                 "\r\n  Header\r\nFOO.ZIP x\r\nGONE.ZIP y\r\n  y2\r\n\r\nBAR.ZIP z\r\n",
                 {"FOO.ZIP", "BAR.ZIP"},
                 true,
                 "\r\n  Header\r\nFOO.ZIP x\r\nBAR.ZIP z\r\n",
                 {missing("GONE.ZIP"), listed("BAR.ZIP"), listed("FOO.ZIP")}},
        AreaCase{"TabIsPartOfTheName",
                 "FOO.ZIP\tFoo\r\n",
                 {"FOO.ZIP"},
                 true,
                 entry("FOO.ZIP"),
                 // The screen shows a control byte as a question mark.
                 {missing("FOO.ZIP?FOO"), added("FOO.ZIP")}},
        AreaCase{"NamesMatchInAnyCaseAndTwice",
                 "foo.zip a\r\nFOO.ZIP b\r\n",
                 {"Foo.Zip"},
                 true,
                 "foo.zip a\r\nFOO.ZIP b\r\n",
                 {listed("FOO.ZIP")}},
        AreaCase{"CtrlZEndsTheList",
                 "FOO.ZIP a\r\n\x1aGONE.ZIP b\r\n",
                 {"FOO.ZIP"},
                 true,
                 "FOO.ZIP a\r\n\x1aGONE.ZIP b\r\n",
                 {listed("FOO.ZIP")}},
        AreaCase{"RewriteKeepsTheCtrlZAndWhatFollowsIt",
                 "GONE.ZIP a\r\nFOO.ZIP b\x1aOLD.ZIP c\r\n",
                 {"FOO.ZIP"},
                 true,
                 "FOO.ZIP b\x1aOLD.ZIP c\r\n",
                 {missing("GONE.ZIP"), listed("FOO.ZIP")}},
        AreaCase{"ListFilesAreNeverEntered",
                 std::nullopt,
                 {"FILES.BAK", "files.txt", "FILES", "$KAVREN$.TMP", "FILE_ID.DIZ"},
                 false,
                 entry("$KAVREN$.TMP") + entry("FILES") + entry("FILE_ID.DIZ"),
                 {added("$KAVREN$.TMP"), added("FILES"), added("FILE_ID.DIZ")}},
        AreaCase{"TemporaryNameIsAnEntryLikeAnyName",
                 "GONE.ZIP a\r\n$KAVREN$.TMP b\r\nFOO.ZIP c\r\n$KAVREN$.TMP d\r\n",
                 {"FOO.ZIP"},
                 true,
                 "FOO.ZIP c\r\n",
                 {missing("GONE.ZIP"), missing("$KAVREN$.TMP"), missing("$KAVREN$.TMP"),
                  listed("FOO.ZIP")}},
        AreaCase{"WildcardEntryStaysWhileAFileMatches",
                 "*.ZIP any zip\r\nA?C.TXT\r\n*.ARJ\r\n",
                 {"FOO.ZIP", "ABC.TXT"},
                 true,
                 "*.ZIP any zip\r\nA?C.TXT\r\n" + entry("ABC.TXT") + entry("FOO.ZIP"),
                 {missing("*.ARJ"), added("ABC.TXT"), added("FOO.ZIP")}},
        AreaCase{"NameWithASeparatorIsLookedUpThere",
                 "SUB/FOO.ZIP a\r\nSUB\\GONE.ZIP b\r\n",
                 {"SUB/FOO.ZIP"},
                 true,
                 "SUB/FOO.ZIP a\r\n",
                 {missing("SUB\\GONE.ZIP")}},
        AreaCase{"UnixListKeepsItsStyle",
                 "FOO.ZIP a\nGONE.ZIP b\n  c\n",
                 {"FOO.ZIP", "NEW.ZIP"},
                 true,
                 "FOO.ZIP a\n" + entry("NEW.ZIP", "\n"),
                 {missing("GONE.ZIP"), listed("FOO.ZIP"), added("NEW.ZIP")}},
        AreaCase{"KeptLinesEndInTheStyleOfTheList",
                 "FOO.ZIP a\nBAR.ZIP b\r\nGONE.ZIP c\rBAZ.ZIP d\r\n  e",
                 {"FOO.ZIP", "BAR.ZIP", "BAZ.ZIP"},
                 true,
                 "FOO.ZIP a\nBAR.ZIP b\nBAZ.ZIP d\n  e",
                 {missing("GONE.ZIP"), listed("BAR.ZIP"), listed("BAZ.ZIP"), listed("FOO.ZIP")}},
        AreaCase{
            "KeptLinesEndInTheStyleOfTheListUpToTheCtrlZ",
            "FOO.ZIP a\r\nBAR.ZIP b\rGONE.ZIP c\r\nBAZ.ZIP d\n e\r\n  e\rQUX.ZIP q\r\n\x1atail",
            {"FOO.ZIP", "BAR.ZIP", "BAZ.ZIP", "QUX.ZIP"},
            true,
            "FOO.ZIP a\r\nBAR.ZIP b\r\nBAZ.ZIP d\n e\r\n  e\r\nQUX.ZIP q\r\n\x1atail",
            {missing("GONE.ZIP"), listed("BAR.ZIP"), listed("BAZ.ZIP"), listed("FOO.ZIP"),
             listed("QUX.ZIP")}},
        AreaCase{"RewriteAcrossTheReadingsBuffers",
                 acrossBuffers[0] + acrossBuffers[1] + acrossBuffers[2] + acrossBuffers[3] +
                     acrossBuffers[4] + acrossBuffers[5] + acrossBuffers[6],
                 {"FOO.ZIP", "BAR.ZIP", "BAZ.ZIP", "QUX.ZIP"},
                 true,
                 acrossBuffers[0] + "BAR.ZIP " + std::string(buffer - 129, 'b') + "\n" +
                     acrossBuffers[3] + "QUX.ZIP z\n  tail",
                 {missing("GONE.ZIP"), missing("GONE2.ZIP"), listed("BAR.ZIP"), listed("BAZ.ZIP"),
                  listed("FOO.ZIP"), listed("QUX.ZIP")}},
        AreaCase{"DroppedLastLineWhoseCrEndsABuffer",
                 "FOO.ZIP " + std::string(buffer - 21, 'a') + "\r\nGONE.ZIP x\r",
                 {"FOO.ZIP"},
                 true,
                 "FOO.ZIP " + std::string(buffer - 21, 'a') + "\r\n",
                 {missing("GONE.ZIP"), listed("FOO.ZIP")}},
        AreaCase{"NameAcrossABufferEndInAListOnlyRead",
                 "FOO.ZIP " + std::string(buffer - 13, 'a') + "\r\nBARBAZ.ZIP x\r\n",
                 {"FOO.ZIP", "BARBAZ.ZIP"},
                 false,
                 "FOO.ZIP " + std::string(buffer - 13, 'a') + "\r\nBARBAZ.ZIP x\r\n",
                 {listed("BARBAZ.ZIP"), listed("FOO.ZIP")}},
        AreaCase{"UnixListAppendedInItsStyle",
                 "FOO.ZIP a\n",
                 {"FOO.ZIP", "NEW.ZIP"},
                 false,
                 "FOO.ZIP a\n" + entry("NEW.ZIP", "\n"),
                 {listed("FOO.ZIP"), added("NEW.ZIP")}},
        AreaCase{"LongLinesAreCopiedWhole",
                 "FOO.ZIP " + longText + "\r\n " + longText + "\r\n",
                 {"FOO.ZIP"},
                 true,
                 "FOO.ZIP " + longText + "\r\n " + longText + "\r\n",
                 {listed("FOO.ZIP")}},
        AreaCase{"EveryByteOfAKeptEntryStays",
                 "FOO.ZIP \0\x80\xff desc\r\n  \0 \x1b cont\r\n"s,
                 {"FOO.ZIP"},
                 true,
                 "FOO.ZIP \0\x80\xff desc\r\n  \0 \x1b cont\r\n"s,
                 {listed("FOO.ZIP")}},
        AreaCase{"OpenLastLineIsEndedBeforeTheNewEntries",
                 "FOO.ZIP a",
                 {"FOO.ZIP", "NEW.ZIP"},
                 false,
                 "FOO.ZIP a\r\n" + entry("NEW.ZIP"),
                 {listed("FOO.ZIP"), added("NEW.ZIP")}},
        AreaCase{"OpenLastLineOfAUnixList",
                 "X\nFOO.ZIP a",
                 {"FOO.ZIP", "NEW.ZIP"},
                 false,
                 "X\nFOO.ZIP a\n" + entry("NEW.ZIP", "\n"),
                 {missing("X"), listed("FOO.ZIP"), added("NEW.ZIP")}},
        // As other tools write them: a Unix list in mixed case that names itself, a pipe
        // column for the descriptions, a long name in quotes (which names '"LONG').
        AreaCase{"ListOfAnotherTool",
                 "386.doc      CPU manual\nfiles.bbs    This list\n\"Long name.txt\" quoted\n"
                 "Sensor.ino Sketch\n                               | setup\n",
                 {"386.DOC", "sensor.ino", "Long name.txt"},
                 true,
                 "386.doc      CPU manual\nfiles.bbs    This list\n\"Long name.txt\" quoted\n"
                 "Sensor.ino Sketch\n                               | setup\n",
                 {listed("386.DOC"), listed("LONG NAME.TXT"), listed("SENSOR.INO")}},
        AreaCase{
            "NameTheListCannotHoldGetsNoEntry",
            std::nullopt,
            {"MY FILE.ZIP", "TAB\tNAME", "BACK\\SLASH", "C:COLON", "OK.ZIP", "*", "*.*", "A?.ZIP",
             "ST*R.ZIP"},
            false,
            "\"MY FILE.ZIP\" [00] No description found\r\n" + entry("OK.ZIP"),
            {column("*") + " : Name cannot be listed", column("*.*") + " : Name cannot be listed",
             column("A?.ZIP") + " : Name cannot be listed",
             column("BACK\\SLASH") + " : Name cannot be listed",
             column("C:COLON") + " : Name cannot be listed", added("MY FILE.ZIP"), added("OK.ZIP"),
             column("ST*R.ZIP") + " : Name cannot be listed",
             column("TAB?NAME") + " : Name cannot be listed"}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(AreaProcessorTest, LongNameIsEnteredWholeAndFoundNextTime) {
  addFiles({"LongFileName.Zip"});
  EXPECT_EQ(process(), std::vector<std::string>{"LONGFILENAME : No description found"});
  EXPECT_EQ(readFile(inArea("FILES.BBS")), "LongFileName.Zip [00] No description found\r\n");
  // Makes the second pass strict: had the entry been cut to 12 characters like the screen's name,
  // it would match no file, be dropped and be added anew.
  board.settings.killMissed = true;
  EXPECT_EQ(process(), std::vector<std::string>{"LONGFILENAME : Already in FILES.BBS, skipped"});
  EXPECT_EQ(readFile(inArea("FILES.BBS")), "LongFileName.Zip [00] No description found\r\n");
}

TEST_F(AreaProcessorTest, LogSettingsSilenceMissingAndSkipped) {
  // One entry without a file and one with, so each setting has a line to silence. FOO.ZIP is
  // already listed, so no line for an added file is due either.
  writeFile(inArea("FILES.BBS"), "GONE.ZIP\r\nFOO.ZIP\r\n");
  addFiles({"FOO.ZIP"});
  board.settings.logMissed = false;
  board.settings.logSkipped = false;
  EXPECT_TRUE(process().empty());
}

TEST_F(AreaProcessorTest, MarksTheRecordsOfEveryFileLyingInTheArea) {
  writeFile(inArea("FILES.BBS"), "FOO.ZIP\r\n");
  addFiles({"FOO.ZIP", "new.zip", "LONGFILENAME.ZIP"});
  // GONE.ZIP has no file, and LONGFILENAME is just the first 12 characters of a file's name, so
  // neither may be marked. FILES.BBS is marked although it gets no entry of its own, and FOO.ZIP
  // although it is already listed.
  for (const std::string name : {"FOO.ZIP", "NEW.ZIP", "FILES.BBS", "GONE.ZIP", "LONGFILENAME"}) {
    board.addTic(name, {"tic"});
    board.addDsc(name, {"dsc"});
  }
  process();
  for (const DescriptionList* list : {&board.tics, &board.dscs}) {
    std::vector<std::string> used;
    for (const auto& [name, record] : *list) {
      if (record.used) used.push_back(name.str());
    }
    // The names come in sorted order, not in the order they were added above.
    EXPECT_EQ(used, (std::vector<std::string>{"FILES.BBS", "FOO.ZIP", "NEW.ZIP"}));
  }
}

TEST_F(AreaProcessorTest, ArchiverIsHandedTheFileAsSpelledOnDisk) {
  addFiles({"Foo.Zip"});
  // ":" is the shell's command that does nothing, so no archive is needed and the recorded command
  // line is all that counts.
  board.addArchiver("ZIP", ":");
  process();
  // Both the directory and the file appear in their disk spelling, "Area" and "Foo.Zip"; on a
  // case-sensitive disk a command given "AREA" or "FOO.ZIP" would not find them.
  EXPECT_EQ(scratch.commands(),
            std::vector<std::string>{"-c|: '" + inArea("Foo.Zip") + "' FILE_ID.DIZ > /dev/null"});
}

TEST_F(AreaProcessorTest, RewriteReplacesTheListUnderItsNameAndMode) {
  writeFile(inArea("files.bbs"), "GONE.ZIP a\r\nFOO.ZIP b\r\n");
  // A mode that a newly created file would not normally get, so it shows up below only if the
  // rewrite carries it over.
  chmod(inArea("files.bbs").c_str(), 0640);
  // A second name of the old list: a rewrite in place would change it too.
  ASSERT_EQ(link(inArea("files.bbs").c_str(), scratch.path("old.bbs").c_str()), 0);
  addFiles({"FOO.ZIP"});
  board.settings.killMissed = true;
  process();
  // Read under the lower-case name: the new list must take the old one's spelling, not become
  // FILES.BBS.
  EXPECT_EQ(readFile(inArea("files.bbs")), "FOO.ZIP b\r\n");
  // The hard link still leads to the old contents, which shows that a new file took over the name
  // and the old one was not written to.
  EXPECT_EQ(readFile(scratch.path("old.bbs")), "GONE.ZIP a\r\nFOO.ZIP b\r\n");
  struct stat status;
  ASSERT_EQ(stat(inArea("files.bbs").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(std::filesystem::directory_iterator(scratch.path("Area"))->path().filename(),
            "FOO.ZIP");
}

// The failure goes back to the run, which ends there: the list stays as it was, and no file of
// the area is looked at.
TEST_F(AreaProcessorTest, ListThatCannotBeHandledIsHandedBack) {
  struct Case {
    const char* blocked;  // a directory where the pass would read or create this file
    // The temporary file is created only for a rewrite, so blocking it has an effect only when
    // entries are dropped.
    bool killMissed;
    FileStep step;
    // What was shown before the pass stopped.
    std::vector<std::string> screen;
  };
  // A blocked list stops the pass before anything is reported. A blocked temporary file stops it
  // later, once the list has been read and the missing entry reported.
  const std::vector<Case> cases = {
      {"FILES.BBS", false, FileStep::notRegular, {}},
      {"$KAVREN$.TMP", true, FileStep::create, {"Deleting missing file 'GONE.ZIP'"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    // The cases share one fixture, so what the last one left, its blocking directory included, has
    // to go first.
    std::filesystem::remove_all(scratch.path("Area"));
    testing::makeDirectories(inArea(c.blocked));
    // In the other case FILES.BBS is itself the directory, so no list can be written there.
    if (c.killMissed) writeFile(inArea("FILES.BBS"), "GONE.ZIP a\r\n");
    // Would bring a line to the screen if the pass went on to the files; neither expected screen
    // has one.
    addFiles({"NEW.ZIP"});
    board.settings.killMissed = c.killMissed;

    std::vector<std::string> screen;
    const Result<AreaChanges, FileFailure> processed = process(screen);

    EXPECT_EQ(screen, c.screen);
    // Must be an ASSERT, since failure() is read next and has a meaning only when the pass failed.
    ASSERT_FALSE(processed);
    // The failure names the file by the area as it was given, in upper case, joined with a
    // backslash, not by its path on disk.
    EXPECT_EQ(processed.failure().file, Text(area() + "\\" + c.blocked));
    EXPECT_EQ(processed.failure().step, c.step);
    if (c.killMissed) {
      EXPECT_EQ(readFile(inArea("FILES.BBS")), "GONE.ZIP a\r\n");
    }
  }
}

}  // namespace
}  // namespace kavren
