// Runs both executables on scratch boards whose lists are kept the way boards keep them:
// quoted long names, names with blanks and in mixed case, lists joined by a DOS copy, lists
// that are links, and lists that an upload or a planted link must not take over.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::exists;
using testing::readFile;
using testing::RunResult;
using testing::writeFile;

// Ends in CR LF, so results can be joined straight into a whole expected list. A name with a blank
// is not built here: its quoted line is spelled out in the test that needs it.
std::string entry(const std::string& name) {
  return testing::nameColumn(name) + " [00] No description found\r\n";
}

// A board whose lists each run writes anew; the run starts in work/ and ends after at most ten
// seconds, so that a run that would block shows as status 124.
class BoardListsE2e : public ::testing::TestWithParam<std::string> {
 protected:
  // The two executables see different directories: names with blanks or beyond 8.3 reach only the
  // other one, so tests skip or expect less when this is true.
  bool dos() const { return GetParam() == testing::kavrenDosExe(); }

  // Writes the area list, the settings and an empty archiver table before each run, so settings
  // from an earlier call in the same test do not carry over. It leaves the areas' own files and
  // lists alone, which is what lets a test call it twice and check that the second run reads back
  // what the first one wrote.
  RunResult runBoard(const std::vector<std::string>& areas, const std::string& settings,
                     std::optional<unsigned long> addressSpaceLimit = std::nullopt) const {
    board.listAreas(areas);
    board.writeSettings(settings);
    board.writeArchivers("");
    return board.run({.addressSpaceLimit = addressSpaceLimit});
  }

  // GetParam() may be used in this initialiser because the parameter is set before the fixture is
  // constructed. Each test gets a fixture, and so a board, of its own.
  testing::ScratchBoard board{{.executable = GetParam(), .timeLimit = 10}};
};

TEST_P(BoardListsE2e, QuotedLongNamesAreReadAsTheirFiles) {
  if (dos()) GTEST_SKIP() << "kavren-dos sees no name with a blank";
  // Four cases in one list: a quoted name that exists, a quoted name that does not, a quote that
  // is never closed, and a plain name. The first two have continuation lines, which must share the
  // fate of their entry. With no closing quote the name ends at the first blank, so the third is
  // looked up as "unclosed, quote included, and found missing.
  const std::string list =
      "\"Read me.txt\" Landing page\r\n  more of it\r\n\"gone file.zip\" Gone\r\n  with it\r\n"
      "\"unclosed name.txt Open\r\nplain.zip Plain\r\n";
  for (const bool killMissed : {false, true}) {
    SCOPED_TRACE(killMissed);
    writeFile(board.area("area1") + "/FILES.BBS", list);
    writeFile(board.area("area1") + "/Read me.txt", "");
    writeFile(board.area("area1") + "/plain.zip", "");

    RunResult result = runBoard({"area1"}, killMissed ? "KILLMISSED Yes\r\n" : "");

    // Missing files are announced in both passes, although without KILLMISSED nothing is removed.
    // Only the dropped count, 0 or 2, and the bytes of the list tell the passes apart.
    EXPECT_EQ(result.out,
              banner() + crlfLines({board.shown("area1"), "Deleting missing file 'GONE FILE.ZIP'",
                                    "Deleting missing file '\"UNCLOSED'",
                                    "READ ME.TXT  : Already in FILES.BBS, skipped",
                                    "PLAIN.ZIP    : Already in FILES.BBS, skipped",
                                    std::string("Done: 1 area, 0 new entries, ") +
                                        (killMissed ? "2" : "0") +
                                        " dropped, 0 TIC's and 0 DSC's deleted, 0 areas passed "
                                        "over, 0 errors"}));
    // Without KILLMISSED the list must stay the same byte for byte. With it, "with it" goes along
    // with gone file.zip while "more of it" stays under Read me.txt.
    EXPECT_EQ(
        readFile(board.area("area1") + "/FILES.BBS"),
        killMissed ? "\"Read me.txt\" Landing page\r\n  more of it\r\nplain.zip Plain\r\n" : list);
  }
}

TEST_P(BoardListsE2e, NewFilesAreEnteredAsOnDiskAndReadBack) {
  // One name with a blank, one too long for 8.3, one short name in lower case, and one holding a
  // quote, which is the character that encloses names in the list.
  for (const char* name : {"Game Manual.pdf", "NewEdit-3.1.zip", "faq.txt", "a\"b.zip"}) {
    writeFile(board.area("area1") + "/" + name, "");
  }
  RunResult first = runBoard({"area1"}, "KILLMISSED Yes\r\n");
  // With KILLMISSED on, an entry whose name did not lead back to its file would be dropped here
  // and the file entered anew. Counts of 0 new and 0 dropped therefore show that the names written
  // by the first run are read back correctly.
  RunResult second = runBoard({"area1"}, "KILLMISSED Yes\r\n");

  if (dos()) {
    // The DOS build meets faq.txt as FAQ.TXT and enters it in capitals. The two long names get
    // neither a screen line nor an entry.
    EXPECT_EQ(readFile(board.area("area1") + "/FILES.BBS"), entry("FAQ.TXT"));
    EXPECT_EQ(second.out,
              banner() + crlfLines({board.shown("area1"), "A\"B.ZIP      : Name cannot be listed",
                                    "FAQ.TXT      : Already in FILES.BBS, skipped",
                                    ("Done: 1 area, 0 new entries, 0 dropped, 0 TIC's and 0 DSC's "
                                     "deleted, 0 areas passed over, 0 errors")}));
    return;
  }
  // The screen shows names in capitals and cut to 12 characters, so "Game Manual.pdf" appears as
  // "GAME MANUAL.". Files come in byte order of their names on disk, capitals before small
  // letters, which is why a"b.zip follows NewEdit-3.1.zip.
  EXPECT_EQ(first.out,
            banner() + crlfLines({board.shown("area1"), "GAME MANUAL. : No description found",
                                  "NEWEDIT-3.1. : No description found",
                                  "A\"B.ZIP      : Name cannot be listed",
                                  "FAQ.TXT      : No description found",
                                  ("Done: 1 area, 3 new entries, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 0 errors")}));
  // Unlike the screen, the list holds the whole name in its case on disk. Quotes are put only
  // around the name with a blank.
  EXPECT_EQ(readFile(board.area("area1") + "/FILES.BBS"),
            "\"Game Manual.pdf\" [00] No description found\r\n" + entry("NewEdit-3.1.zip") +
                entry("faq.txt"));
  EXPECT_EQ(
      second.out,
      banner() + crlfLines({board.shown("area1"), "GAME MANUAL. : Already in FILES.BBS, skipped",
                            "NEWEDIT-3.1. : Already in FILES.BBS, skipped",
                            "A\"B.ZIP      : Name cannot be listed",
                            "FAQ.TXT      : Already in FILES.BBS, skipped",
                            ("Done: 1 area, 0 new entries, 0 dropped, 0 TIC's and "
                             "0 DSC's deleted, 0 areas passed over, 0 errors")}));
}

// Lists joined by a DOS copy carry a Ctrl-Z with more than 128 bytes behind it: the new entry
// goes where the reading sees it, the Ctrl-Z and all behind it stay, and the list stops growing.
TEST_P(BoardListsE2e, JoinedListTakesItsEntriesInFrontOfItsCtrlZ) {
  // The Ctrl-Z has 181 bytes behind it: 31 for the OLD.ZIP line and 150 dashes. OLD.ZIP is not on
  // disk, yet no expected screen reports it missing, because the reading stops at the Ctrl-Z.
  const std::string tail =
      "\x1a"
      "OLD.ZIP  From the second list\r\n" +
      std::string(150, '-');
  for (const bool killMissed : {false, true}) {
    SCOPED_TRACE(killMissed);
    // The last line in front of the Ctrl-Z has no line end, so the run must add one before the new
    // entry or NEW.ZIP would become part of the continuation text.
    writeFile(board.area("area1") + "/FILES.BBS",
              "GONE.ZIP gone\r\nA.ZIP    kept\r\n  more" + tail);
    writeFile(board.area("area1") + "/A.ZIP", "");
    writeFile(board.area("area1") + "/NEW.ZIP", "");
    const std::string kept = killMissed ? "" : "GONE.ZIP gone\r\n";
    // The same bytes are expected after each of the three runs: the first makes the whole change,
    // and later ones must add neither a second entry nor another line end.
    const std::string expected = kept + "A.ZIP    kept\r\n  more\r\n" + entry("NEW.ZIP") + tail;
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE(run);
      RunResult result = runBoard({"area1"}, killMissed ? "KILLMISSED Yes\r\n" : "");
      std::vector<std::string> screen{board.shown("area1")};
      // Without KILLMISSED the GONE.ZIP line stays in the list, so each run announces it again.
      // With KILLMISSED the first run removes it and later runs have nothing to announce.
      if (!killMissed || run == 1) screen.push_back("Deleting missing file 'GONE.ZIP'");
      screen.push_back("A.ZIP        : Already in FILES.BBS, skipped");
      screen.push_back(run == 1 ? "NEW.ZIP      : No description found"
                                : "NEW.ZIP      : Already in FILES.BBS, skipped");
      screen.push_back(std::string("Done: 1 area, ") +
                       (run == 1 ? "1 new entry" : "0 new entries") + ", " +
                       (killMissed && run == 1 ? "1" : "0") +
                       " dropped, 0 TIC's and 0 DSC's deleted, 0 areas passed over, 0 errors");
      EXPECT_EQ(result.out, banner() + crlfLines(screen));
      EXPECT_EQ(readFile(board.area("area1") + "/FILES.BBS"), expected);
      // The temporary list must be gone after runs that changed the list and after runs that did
      // not.
      EXPECT_FALSE(exists(board.area("area1") + "/$KAVREN$.TMP"));
    }
  }
}

TEST_P(BoardListsE2e, EntryAfterTheCtrlZCutStartsOnALineOfItsOwn) {
  // Here only 4 bytes follow the Ctrl-Z, and the line in front of it is unfinished. Unlike the
  // long tail of a joined list, this short one is cut off together with its Ctrl-Z.
  writeFile(board.area("area1") + "/FILES.BBS",
            "A.ZIP a\r\nB.ZIP b\x1a"
            "tail");
  for (const char* name : {"A.ZIP", "B.ZIP", "NEW.ZIP"})
    writeFile(board.area("area1") + "/" + name, "");
  RunResult result = runBoard({"area1"}, "");
  // B.ZIP's line gets the CR LF it lacked; without it the new entry would run on from "B.ZIP b".
  EXPECT_EQ(readFile(board.area("area1") + "/FILES.BBS"),
            "A.ZIP a\r\nB.ZIP b\r\n" + entry("NEW.ZIP"));
  EXPECT_EQ(result.status, 0);
}

TEST_P(BoardListsE2e, UntouchedListKeepsItsTimeStampAndLinks) {
  const std::string list = "A.ZIP    kept\r\n\x1a";
  writeFile(board.area("area1") + "/FILES.BBS", list);
  writeFile(board.area("area1") + "/A.ZIP", "");
  // A second name for the same file shows how the list was treated: replacing it by a new file
  // would change the inode and leave the old one under hard.bbs, with a link count of 1 for the
  // list.
  ASSERT_EQ(link((board.area("area1") + "/FILES.BBS").c_str(), (board / "hard.bbs").c_str()), 0);
  // The first element is the access time, the second the modification time. Both lie far in the
  // past, so that even a write of identical bytes would show as a newer stamp.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (board.area("area1") + "/FILES.BBS").c_str(), old, 0), 0);
  struct stat before;
  ASSERT_EQ(stat((board.area("area1") + "/FILES.BBS").c_str(), &before), 0);

  RunResult result = runBoard({"area1"}, "KILLMISSED Yes\r\n");

  struct stat after;
  ASSERT_EQ(stat((board.area("area1") + "/FILES.BBS").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtime, before.st_mtime);
  // The two links are FILES.BBS and hard.bbs.
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(readFile(board.area("area1") + "/FILES.BBS"), list);
  EXPECT_EQ(
      result.out,
      banner() + crlfLines({board.shown("area1"), "A.ZIP        : Already in FILES.BBS, skipped",
                            ("Done: 1 area, 0 new entries, 0 dropped, 0 TIC's and "
                             "0 DSC's deleted, 0 areas passed over, 0 errors")}));
}

// Two views of one area: the link stays, and the file it leads to is rewritten in its place
// (the entry goes in front of its Ctrl-Z).
TEST_P(BoardListsE2e, ListThatLinksIntoAnotherAreaIsRewrittenWhereItLeads) {
  // The 200 bytes behind the Ctrl-Z put this list in the class whose tail is kept, so the rewrite
  // has to carry the tail over as well.
  const std::string tail = "\x1a" + std::string(200, 't');
  writeFile(board.area("area2") + "/FILES.BBS", "A.ZIP    kept" + tail);
  writeFile(board.area("area1") + "/NEW.ZIP", "");
  writeFile(board.area("area2") + "/A.ZIP", "");
  // A relative target is resolved from the directory that holds the link, here area1, so it leads
  // to area2's list wherever the scratch board lies.
  std::filesystem::create_symlink("../area2/FILES.BBS", board.area("area1") + "/FILES.BBS");

  RunResult result = runBoard({"area1", "area2"}, "");

  // Both areas read the same list but look for its files in their own directory. Area1 misses
  // A.ZIP and adds NEW.ZIP; area2 then reads that new entry, misses NEW.ZIP and finds A.ZIP.
  // KILLMISSED is not set, so neither area drops the other's entry.
  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), "Deleting missing file 'A.ZIP'",
                                  "NEW.ZIP      : No description found", board.shown("area2"),
                                  "Deleting missing file 'NEW.ZIP'",
                                  "A.ZIP        : Already in FILES.BBS, skipped",
                                  ("Done: 2 areas, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 0 errors")}));
  EXPECT_TRUE(std::filesystem::is_symlink(board.area("area1") + "/FILES.BBS"));
  EXPECT_EQ(readFile(board.area("area2") + "/FILES.BBS"),
            "A.ZIP    kept\r\n" + entry("NEW.ZIP") + tail);
  // Looked for in area2, next to the file that the link leads to.
  EXPECT_FALSE(exists(board.area("area2") + "/$KAVREN$.TMP"));
}

TEST_P(BoardListsE2e, PlantedTemporaryListIsRemovedNotWrittenThrough) {
  writeFile(board / "victim", "precious\r\n");
  // GONE.ZIP has no file, so under KILLMISSED the list must be rewritten, which brings the
  // temporary name into use.
  writeFile(board.area("area1") + "/FILES.BBS", "GONE.ZIP gone\r\nA.ZIP    kept\r\n");
  writeFile(board.area("area1") + "/A.ZIP", "");
  // Opening this name for writing without removing it first would follow the link and overwrite
  // the victim file.
  std::filesystem::create_symlink(board / "victim", board.area("area1") + "/$KAVREN$.TMP");

  RunResult result = runBoard({"area1"}, "KILLMISSED Yes\r\n");

  EXPECT_EQ(readFile(board / "victim"), "precious\r\n");
  // Had the link itself been renamed into place, the list would now be a link to the victim.
  EXPECT_FALSE(std::filesystem::is_symlink(board.area("area1") + "/FILES.BBS"));
  EXPECT_EQ(readFile(board.area("area1") + "/FILES.BBS"), "A.ZIP    kept\r\n");
  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), "Deleting missing file 'GONE.ZIP'",
                                  "A.ZIP        : Already in FILES.BBS, skipped",
                                  ("Done: 1 area, 0 new entries, 1 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 0 errors")}));
}

// One way to spoil area1's list. The lambdas capture nothing and so convert to plain function
// pointers; they return void, as ASSERT_EQ requires, and a failed assertion inside one leaves only
// that lambda, not the test.
struct HostileList {
  const char* title;
  void (*prepare)(const std::string& area, const std::string& outside);
  const char* reason;  // why the error line says the list cannot be handled
};

// Each list cannot be handled: the run passes over its area without blocking and handles the
// second, nothing outside the areas is written or made, and nothing is entered in the first.
TEST_P(BoardListsE2e, ListThatCannotBeHandledIsPassedOverAndNothingOutsideIsTouched) {
  // The outside file exists in the first case and is absent in the second, which separates writing
  // through a link from creating a file through it. Opening a FIFO that has no writer blocks a
  // plain reader, so there the time limit matters. In the last case two names differ only in case,
  // and choosing either would ignore the other.
  const std::vector<HostileList> lists = {
      {"LinkOutsideTheAreas",
       [](const std::string& area, const std::string& outside) {
         writeFile(outside, "GONE.ZIP outside\r\n");
         std::filesystem::create_symlink(outside, area + "/FILES.BBS");
       },
       "it is a link that leads outside the areas"},
      {"DanglingLink",
       [](const std::string& area, const std::string& outside) {
         std::filesystem::create_symlink(outside, area + "/FILES.BBS");
       },
       "it is a link that leads to no file"},
      {"Fifo",
       [](const std::string& area, const std::string&) {
         ASSERT_EQ(mkfifo((area + "/FILES.BBS").c_str(), 0644), 0);
       },
       "it is not a regular file"},
      {"TwoSpellings",
       [](const std::string& area, const std::string&) {
         writeFile(area + "/files.bbs", "A.ZIP    the sysop's\r\n");
         writeFile(area + "/FILES.BBS", "");
       },
       "the area holds more than one spelling of it"},
  };
  for (const HostileList& list : lists) {
    SCOPED_TRACE(list.title);
    // The cases share one board, so each starts from empty areas. Removing a path that does not
    // exist is no error, and a link is removed without touching its target.
    std::filesystem::remove_all(board.area("area1"));
    std::filesystem::remove_all(board.area("area2"));
    std::filesystem::remove_all(board / "outside.bbs");
    testing::makeDirectories(board.area("area1"));
    // A.ZIP has no entry, so a run that handled the first area after all would show a line for it
    // and count a second new entry.
    writeFile(board.area("area1") + "/A.ZIP", "");
    writeFile(board.area("area2") + "/B.ZIP", "");
    list.prepare(board.area("area1"), board / "outside.bbs");
    const bool outsideBefore = exists(board / "outside.bbs");

    RunResult result = runBoard({"area1", "area2"}, "KILLMISSED Yes\r\n");

    const std::string error =
        "Error : " + board.area("area1") + "/FILES.BBS cannot be handled: " + list.reason;
    // The area counts as passed over and not as an error, so the summary ends in 0 errors although
    // the exit status is 1.
    EXPECT_EQ(result.out,
              banner() + crlfLines({board.shown("area1"), error, board.shown("area2"),
                                    "B.ZIP        : No description found",
                                    ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and "
                                     "0 DSC's deleted, 1 area passed over, 0 errors")}));
    EXPECT_EQ(result.err, error + "\n");
    EXPECT_EQ(result.status, 1);
    // For the dangling link this must stay false: creating the list through the link would make
    // outside.bbs.
    EXPECT_EQ(exists(board / "outside.bbs"), outsideBefore);
    if (outsideBefore) {
      EXPECT_EQ(readFile(board / "outside.bbs"), "GONE.ZIP outside\r\n");
    }
    EXPECT_FALSE(exists(board.area("area1") + "/$KAVREN$.TMP"));
    EXPECT_TRUE(exists(board.area("area2") + "/FILES.BBS"));
  }
}

// kavren-dos names 79 characters of a path: the list of an area of 70 is never FILES.BB.
TEST_P(BoardListsE2e, ListThatTheNameLimitWouldCutIsNotHandled) {
  if (!dos()) GTEST_SKIP() << "kavren names 255 characters";
  // The area itself has an 8.3 name, which kavren-dos can find.
  const std::string deep = std::string(70 - board.path("").size() - 6, 'd') + "/AREA";
  ASSERT_EQ(board.area(deep).size(), 70u);
  writeFile(board.area(deep) + "/A.ZIP", "");
  writeFile(board.area("zz") + "/B.ZIP", "");

  RunResult result = runBoard({deep, "zz"}, "");

  const std::string error = "Error : " + board.area(deep) +
                            "/FILES.BBS cannot be handled: its path is too long to be named whole";
  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown(deep), error, board.shown("zz"),
                                  "B.ZIP        : No description found",
                                  ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 "
                                   "DSC's deleted, 1 area passed over, 0 errors")}));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(std::filesystem::directory_iterator(board.area(deep))->path().filename(), "A.ZIP");
  EXPECT_TRUE(exists(board.area("zz") + "/FILES.BBS"));
}

// A file whose path the 255-character limit would cut gets no entry: cut, it names no file.
TEST_P(BoardListsE2e, FileWhosePathWouldBeCutGetsNoEntry) {
  if (dos()) GTEST_SKIP() << "kavren-dos sees no such name";
  std::string deep;
  // Splits the rest of a 240-character path into directories. If path("") has 20 characters, rest
  // starts at 219, four rounds of 49 d's and a slash take 200, and 19 e's finish it. The last part
  // has between 11 and 60 characters.
  std::size_t rest = 240 - board.path("").size() - 1;
  for (; rest > 60; rest -= 50) deep += std::string(49, 'd') + "/";
  deep += std::string(rest, 'e');
  ASSERT_EQ(board.area(deep).size(), 240u);
  // This name has 30 characters, so its path comes to 240 + 1 + 30 = 271 and passes the limit.
  // OK.ZIP at 247 and FILES.BBS at 250 still fit, so the area itself is handled.
  writeFile(board.area(deep) + "/a-name-long-enough-to-pass.zip", "");
  writeFile(board.area(deep) + "/OK.ZIP", "");

  RunResult result = runBoard({deep}, "");

  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown(deep), "OK.ZIP       : No description found",
                                  "A-NAME-LONG- : Path too long to be listed",
                                  ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(readFile(board.area(deep) + "/FILES.BBS"), entry("OK.ZIP"));
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro under -fsanitize=address. Keeping the result in a constant lets the test
// be compiled in both kinds of build and skipped at run time.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// A list of one line of 1 GiB: the reading holds 255 characters of it, and a rewrite streams a
// line of 200 MiB whole, both within an address space far smaller than either.
TEST_P(BoardListsE2e, MemoryStaysFlatUnderAHugeListLine) {
  if (sanitized) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  // 160 MiB, below the 200 MiB line of the rewrite and the 1 GiB line of the reading, so holding
  // either line whole in memory would fail.
  constexpr unsigned long limit = 160ul << 20;
  for (const bool killMissed : {false, true}) {
    SCOPED_TRACE(killMissed);
    const std::uint64_t length = killMissed ? std::uint64_t{200} << 20 : std::uint64_t{1} << 30;
    const std::string list = board.area("area1") + "/FILES.BBS";
    writeFile(list, "A.ZIP ");
    // Lengthening the file this way fills it with zero bytes without writing them, so the huge
    // line costs little time. The length includes the "A.ZIP " already there.
    ASSERT_EQ(truncate(list.c_str(), static_cast<off_t>(length)), 0);
    {
      // The block closes the stream, and so flushes it, before the run starts. Its first CR LF
      // ends the huge line.
      std::ofstream end(list, std::ios::app | std::ios::binary);
      end << "\r\nGONE.ZIP gone\r\n";
    }
    writeFile(board.area("area1") + "/A.ZIP", "");

    RunResult result = runBoard({"area1"}, killMissed ? "KILLMISSED Yes\r\n" : "", limit);

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              banner() + crlfLines({board.shown("area1"), "Deleting missing file 'GONE.ZIP'",
                                    "A.ZIP        : Already in FILES.BBS, skipped",
                                    std::string("Done: 1 area, 0 new entries, ") +
                                        (killMissed ? "1" : "0") +
                                        " dropped, 0 TIC's and 0 DSC's deleted, 0 areas passed "
                                        "over, 0 errors"}));
    struct stat status;
    ASSERT_EQ(stat(list.c_str(), &status), 0);
    // The text appended has 17 bytes: 2 that end the huge line and 15 for the GONE.ZIP line. A
    // rewrite drops the 15 and keeps the 2.
    EXPECT_EQ(static_cast<std::uint64_t>(status.st_size), length + (killMissed ? 2 : 17));
    std::filesystem::remove(list);
  }
}

// Each test runs once per executable. The label is looked up by position in Values, so changing
// the order there changes which label an executable gets. The path itself could not serve, since
// test names allow no slashes.
INSTANTIATE_TEST_SUITE_P(Builds, BoardListsE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
