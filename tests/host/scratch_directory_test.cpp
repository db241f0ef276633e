// The private directory of an archiver run goes with everything in it, however deep the tree
// that an archive unpacked there and however few descriptors the run may still open.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "host/host_state.h"
#include "host/scratch_directory.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::exists;
using testing::ScratchDir;

// The run's open-file limit lowered while the object lives.
class FewDescriptors {
 public:
  explicit FewDescriptors(rlim_t most) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    const rlimit lowered{most, saved_.rlim_max};
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~FewDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
  FewDescriptors(const FewDescriptors&) = delete;
  FewDescriptors& operator=(const FewDescriptors&) = delete;

 private:
  rlimit saved_{};
};

TEST(ScratchDirectory, GoesWithATreeDeeperThanTheDescriptorsLeft) {
  ScratchDir dir;
  testing::HostState host;
  host.startIn(dir.path());
  std::string made;
  {
    auto scratch = ScratchDirectory::make();
    ASSERT_TRUE(scratch);
    made = (*scratch)->hostPath();
    // Made level by level: the whole path is longer than the system takes.
    host.startIn(made);
    for (int level = 0; level < 1100; ++level) {
      ASSERT_EQ(mkdir("d", 0700), 0);
      ASSERT_EQ(chdir("d"), 0);
    }
    testing::writeFile("FILE_ID.DIZ", "at the bottom\r\n");
    host.startIn(dir.path());
    const FewDescriptors few(64);
    scratch->reset();
  }
  EXPECT_FALSE(exists(made));
}

}  // namespace
}  // namespace kavren::host
