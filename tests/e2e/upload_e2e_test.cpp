// A damaged archive that changed in the last ten minutes may be an upload still under way: it
// gets no entry this run, and the run ends with status 3. An older one is described as today.

#include <sys/time.h>

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "support/archive_makers.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::readFile;
using testing::writeFile;

// A damaged archive at the path, last changed `age` seconds ago.
void truncatedArchive(const std::string& path, long age) {
  const std::string whole =
      testing::lzhArchive({{"FILE_ID.DIZ", "An upload\r\n" + std::string(4000, 'x')}});
  writeFile(path, whole.substr(0, whole.size() / 2));
  const timeval then{std::time(nullptr) - age, 0};
  const timeval times[2] = {then, then};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

class UploadE2e : public ::testing::TestWithParam<std::string> {
 protected:
  testing::ScratchBoard board{{.executable = GetParam()}};
};

TEST_P(UploadE2e, RecentDamagedArchiveIsLeftForTheNextRun) {
  board.listAreas({"area1"});
  board.writeArchivers("LZH <built-in>\r\n");
  board.writeSettings("");
  truncatedArchive(board.area("area1") + "/NEW.LZH", 60);
  truncatedArchive(board.area("area1") + "/OLD.LZH", 60L * 60);

  testing::RunResult result = board.run();

  EXPECT_EQ(result.out,
            testing::banner() +
                testing::crlfLines({board.shown("area1"),
                                    "NEW.LZH      : Still being written, left for the next run",
                                    "OLD.LZH      : No description found",
                                    ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                     "deleted, 0 areas passed over, 1 error")}));
  EXPECT_EQ(result.err, "Error : " + board.area("area1") +
                            "/NEW.LZH cannot be entered in FILES.BBS this run: Still being "
                            "written, left for the next run\n");
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(readFile(board.area("area1") + "/FILES.BBS"),
            "OLD.LZH      [00] No description found\r\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, UploadE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
