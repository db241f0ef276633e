// What the running user may do with a file or directory, on a real disk. The cases hold for
// root and for the files' owner alike; the e2e tests of --check show another user's view.

#include "host/access.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "host/result_support.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

TEST(Access, EachUseAsTheSystemAndTheReadOnlyRuleAnswer) {
  testing::ScratchDir dir;
  testing::writeFile(dir / "plain", "text");
  testing::writeFile(dir / "Program", "#!/bin/sh\n");
  testing::writeFile(dir / "locked", "text");
  testing::makeDirectories(dir / "folder");
  ASSERT_EQ(chmod((dir / "Program").c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0444), 0);
  const struct {
    std::string path;
    Use use;
    int error;
  } cases[] = {
      {dir / "plain", Use::read, 0},
      {dir / "plain", Use::write, 0},
      {dir / "plain", Use::run, EACCES},
      {dir / "PROGRAM", Use::run, 0},  // found in any letter case, as every path
      {dir / "locked", Use::read, 0},
      {dir / "locked", Use::write, EACCES},  // owner write bit clear: read-only, also for root
      {dir / "folder", Use::write, 0},
      {dir / "folder", Use::read, ENOENT},  // a directory reads as no file
      {dir / "folder", Use::run, EISDIR},
      {dir / "missing", Use::read, ENOENT},
      {dir / "missing", Use::write, ENOENT},
      {dir / "plain/below", Use::read, ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(static_cast<int>(c.use)));
    EXPECT_EQ(testing::errorOf(mayUse(c.path, c.use)), c.error);
  }
}

}  // namespace
}  // namespace kavren::host
