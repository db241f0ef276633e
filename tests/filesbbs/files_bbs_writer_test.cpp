// The list writer on a real disk: which lines stay, where the entries go, when the list is
// replaced, and what each failure leaves.

#include "filesbbs/files_bbs_writer.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filesbbs/opened_list.h"
#include "host/runtime.h"
#include "support/scratch.h"

namespace kavren {
namespace {

// Which of this program's fsync calls fail: none, a file's or a directory's.
enum class FailingSync { none, file, directory };
FailingSync failingSync = FailingSync::none;

}  // namespace
}  // namespace kavren

// Stands in for the C library's fsync in this test program, to fail the flushes on demand.
extern "C" int fsync(int fd) {
  using kavren::FailingSync;
  struct stat status;
  if (kavren::failingSync != FailingSync::none && fstat(fd, &status) == 0 &&
      S_ISDIR(status.st_mode) == (kavren::failingSync == FailingSync::directory)) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace kavren {
namespace {

using testing::exists;
using testing::readFile;
using testing::writeFile;

ino_t inodeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class FilesBbsWriterTest : public ::testing::Test {
 protected:
  FilesBbsWriterTest() { testing::makeDirectories(area()); }
  ~FilesBbsWriterTest() override { failingSync = FailingSync::none; }

  std::string area() const { return scratch / "area"; }
  std::string list() const { return scratch / "area/FILES.BBS"; }
  std::string temp() const { return scratch / "area/$KAVREN$.TMP"; }

  // Reads the list, dropping the lines that start so, and writes the entries, each ended as
  // the list ends its lines; the failure that any step ended with.
  FileDone update(const std::vector<std::string>& dropped,
                  const std::vector<std::string>& entries = {}) {
    testing::OpenedList opened(area(), shortfalls, [&](std::string_view start) {
      return std::ranges::find(dropped, start) != dropped.end();
    });
    if (!opened.status()) return opened.status();
    for (const std::string& entry : entries) {
      EXPECT_TRUE(opened.writer().write(entry + std::string(opened.writer().lineEnd())));
    }
    return opened.writer().finish();
  }

  testing::ScratchDir scratch;
  Shortfalls shortfalls;
};

struct WriteCase {
  const char* title;
  std::optional<std::string> list;  // none: no list
  std::vector<std::string> dropped;
  std::vector<std::string> entries;
  std::string after;
  bool replaced;  // the list is a new file, renamed over the old one
};

void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << c.title;
}

class WriteCaseTest : public FilesBbsWriterTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteCaseTest, LeavesTheListBytes) {
  const WriteCase& c = GetParam();
  if (c.list) {
    writeFile(list(), *c.list);
    // A second name keeps the old list's inode from being taken by a new file.
    ASSERT_EQ(link(list().c_str(), (scratch / "old.bbs").c_str()), 0);
  }
  const ino_t before = inodeOf(list());
  ASSERT_TRUE(update(c.dropped, c.entries));
  EXPECT_EQ(readFile(list()), c.after);
  if (c.list) {
    EXPECT_EQ(inodeOf(list()) != before, c.replaced);
  }
  EXPECT_FALSE(exists(temp()));
  EXPECT_EQ(shortfalls.lines(), std::vector<std::string>{});
}

const std::string tail(200, 't');  // more than an append cuts off behind a Ctrl-Z

INSTANTIATE_TEST_SUITE_P(
    Lists, WriteCaseTest,
    ::testing::Values(
        WriteCase{"UntouchedListStays", "A a\r\nB b\r\n", {}, {}, "A a\r\nB b\r\n", false},
        WriteCase{"DroppedLinesGo",
                  "A a\r\nGONE g\r\n  more\r\nB b\r\n",
                  {"GONE g", "  more"},
                  {},
                  "A a\r\nB b\r\n",
                  true},
        WriteCase{"EveryLineDropped",
                  "GONE g\r\n  more\r\n",
                  {"GONE g", "  more"},
                  {"NEW n"},
                  "NEW n\r\n",
                  true},
        WriteCase{"EntriesFollowTheKeptLines",
                  "GONE g\r\nA a\r\n",
                  {"GONE g"},
                  {"NEW n"},
                  "A a\r\nNEW n\r\n",
                  true},
        WriteCase{"EntriesAreAppended",
                  "A a\r\n",
                  {},
                  {"NEW n", "NEW2 m"},
                  "A a\r\nNEW n\r\nNEW2 m\r\n",
                  false},
        WriteCase{
            "OpenLastLineIsEndedBeforeTheEntries", "A a", {}, {"NEW n"}, "A a\r\nNEW n\r\n", false},
        WriteCase{
            "OpenLastLineStaysOpenInTheRewrite", "GONE g\r\nA a", {"GONE g"}, {}, "A a", true},
        WriteCase{
            "OpenLfLastLineStaysOpenInTheRewrite", "GONE g\nA a", {"GONE g"}, {}, "A a", true},
        WriteCase{"OpenLastLineIsEndedBeforeTheRewrittenEntries",
                  "GONE g\nA a",
                  {"GONE g"},
                  {"NEW n"},
                  "A a\nNEW n\n",
                  true},
        WriteCase{"LineBeforeADroppedLastLineKeepsItsEnd",
                  "A a\r\nGONE g",
                  {"GONE g"},
                  {},
                  "A a\r\n",
                  true},
        WriteCase{"LfLineBeforeADroppedLastLineKeepsItsEnd",
                  "A a\nGONE g",
                  {"GONE g"},
                  {},
                  "A a\n",
                  true},
        WriteCase{"CtrlZNearTheEndIsCutBeforeAnEntry",
                  "A a\r\n\x1atail",
                  {},
                  {"NEW n"},
                  "A a\r\nNEW n\r\n",
                  false},
        WriteCase{"CtrlZNearTheEndStaysWithoutEntries",
                  "A a\r\n\x1atail",
                  {},
                  {},
                  "A a\r\n\x1atail",
                  false},
        WriteCase{"EntriesGoInFrontOfAnInnerCtrlZ",
                  "A a\r\nB b\x1a" + tail,
                  {},
                  {"NEW n"},
                  "A a\r\nB b\r\nNEW n\r\n\x1a" + tail,
                  true},
        WriteCase{"InnerCtrlZStaysWithoutEntries",
                  "A a\r\nB b\x1a" + tail,
                  {},
                  {},
                  "A a\r\nB b\x1a" + tail,
                  false},
        // In front of the Ctrl-Z the lines stay as they stand, line ends and all.
        WriteCase{"LinesInFrontOfTheEntriesStayAsTheyStand",
                  "A a\rB b\r\n\x1a" + tail,
                  {},
                  {"NEW n"},
                  "A a\rB b\r\nNEW n\r\n\x1a" + tail,
                  true},
        WriteCase{"RewriteKeepsTheCtrlZAndItsTail",
                  "GONE g\r\nA a\r\n\x1atail",
                  {"GONE g"},
                  {},
                  "A a\r\n\x1atail",
                  true},
        WriteCase{"RewriteThenEntriesInFrontOfAnInnerCtrlZ",
                  "GONE g\r\nA a\x1a" + tail,
                  {"GONE g"},
                  {"NEW n"},
                  "A a\r\nNEW n\r\n\x1a" + tail,
                  true},
        WriteCase{"LfListKeepsItsStyle",
                  "A a\nGONE g\nB b\n",
                  {"GONE g"},
                  {"NEW n"},
                  "A a\nB b\nNEW n\n",
                  true},
        WriteCase{"LfEntriesInFrontOfAnInnerCtrlZ",
                  "A a\nB b\x1a" + tail,
                  {},
                  {"NEW n"},
                  "A a\nB b\nNEW n\n\x1a" + tail,
                  true},
        // A lone LF is text in a CR LF list, a lone CR is not its end; a missing end stays missing.
        WriteCase{"RewriteEndsEveryKeptLineAsTheCrLfStyle",
                  "A a\rB b\r\nGONE g\r\nC c\n d\r\nE e",
                  {"GONE g"},
                  {},
                  "A a\r\nB b\r\nC c\n d\r\nE e",
                  true},
        WriteCase{"RewriteEndsEveryKeptLineAsTheLfStyle",
                  "A a\nB b\r\nC c\rGONE g\nD d",
                  {"GONE g"},
                  {},
                  "A a\nB b\nC c\nD d",
                  true},
        WriteCase{"ZeroByteListTakesEntries", "", {}, {"NEW n"}, "NEW n\r\n", false},
        WriteCase{"ZeroByteListStays", "", {}, {}, "", false},
        WriteCase{"MissingListIsCreated", std::nullopt, {}, {"NEW n"}, "NEW n\r\n", false},
        WriteCase{"MissingListIsCreatedEmpty", std::nullopt, {}, {}, "", false}),
    [](const auto& info) { return std::string(info.param.title); });

// A failure before the rename leaves the list as it was and no temporary file, and says which
// file could not be handled and at which step.
struct FailureCase {
  const char* title;
  void (*prepare)(const std::string& area);
  const char* file;  // in the area
  FileStep step;
  int error;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.title;
}

class FailureCaseTest : public FilesBbsWriterTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureCaseTest, LeavesTheListAsItWas) {
  const std::string old = "GONE g\r\nA a\r\n\x1a" + tail;
  writeFile(list(), old);
  GetParam().prepare(area());
  const FileDone updated = update({"GONE g"}, {"NEW n"});
  ASSERT_FALSE(updated);
  EXPECT_EQ(updated.failure().file, Text(area() + "\\" + GetParam().file));
  EXPECT_EQ(updated.failure().step, GetParam().step);
  EXPECT_EQ(updated.failure().failure.error, GetParam().error);
  EXPECT_EQ(readFile(list()), old);
  EXPECT_FALSE(exists(temp()) && !std::filesystem::is_directory(temp()));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailureCaseTest,
    ::testing::Values(FailureCase{"TemporaryListCannotBeCreated",
                                  [](const std::string& area) {
                                    testing::makeDirectories(area + "/$KAVREN$.TMP");
                                  },
                                  "$KAVREN$.TMP", FileStep::create, EISDIR},
                      FailureCase{"TemporaryListCannotBeSynced",
                                  [](const std::string&) { failingSync = FailingSync::file; },
                                  "$KAVREN$.TMP", FileStep::write, EIO},
                      // Read-only for root too: kavren's own refusal.
                      FailureCase{"ListCannotBeReplaced",
                                  [](const std::string& area) {
                                    chmod((area + "/FILES.BBS").c_str(), 0444);
                                  },
                                  "FILES.BBS", FileStep::replace, EACCES}),
    [](const auto& info) { return std::string(info.param.title); });

// Writes under a file-size limit that the rewrite's copy passes, which stands for a full disk:
// 0 when the temporary list could not be written.
int rewriteUnderSizeLimit(const std::string& area) {
  host::start("kavren");
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 100;
  setrlimit(RLIMIT_FSIZE, &limit);
  Shortfalls shortfalls;
  testing::OpenedList opened(area, shortfalls,
                             [](std::string_view start) { return start == "GONE g"; });
  const bool failed = !opened.status() && opened.status().failure().step == FileStep::write &&
                      opened.status().failure().failure.error == EFBIG;
  return failed ? 0 : 1;
}

TEST_F(FilesBbsWriterTest, TemporaryListThatCannotBeWrittenLeavesTheList) {
  const std::string old = "GONE g\r\n" + std::string(300, 'k') + "\r\n";
  writeFile(list(), old);
  EXPECT_EXIT(std::_Exit(rewriteUnderSizeLimit(area())), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile(list()), old);
  EXPECT_FALSE(exists(temp()));
}

// After the rename, or once an entry was appended, the list stands as written; a flush to disk
// that fails is a shortfall of the run, which names the list.
TEST_F(FilesBbsWriterTest, FailedFlushToDiskIsAShortfall) {
  struct Case {
    FailingSync failing;
    std::vector<std::string> dropped;
  };
  for (const Case& c : {Case{FailingSync::directory, {"GONE g"}}, Case{FailingSync::file, {}}}) {
    SCOPED_TRACE(c.dropped.size());
    writeFile(list(), "GONE g\r\nA a\r\n");
    shortfalls = {};
    failingSync = c.failing;
    EXPECT_TRUE(update(c.dropped, {"NEW n"}));
    failingSync = FailingSync::none;
    EXPECT_EQ(readFile(list()),
              (c.dropped.empty() ? "GONE g\r\n" : "") + std::string("A a\r\n") + "NEW n\r\n");
    EXPECT_EQ(shortfalls.lines(),
              std::vector<std::string>{"Error : " + list() +
                                       " cannot be synced to disk: Input/output error"});
    EXPECT_FALSE(exists(temp()));
  }
}

}  // namespace
}  // namespace kavren
