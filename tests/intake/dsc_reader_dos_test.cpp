#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "intake/dsc_reader.h"
#include "support/scratch.h"

namespace kavren {
namespace {

// kavren-dos takes the OUT FILE name apart at its first point and keeps 8.3 of it.
TEST(DscReaderDosTest, OutFileNameIsShortenedTo83) {
  struct Case {
    std::string path;
    std::string fileName;
  };
  const std::vector<Case> cases = {
      {"D:\\X\\VERYLONGNAME.TAR.GZ", "VERYLONG.TAR"},
      {"C:\\OUTBOUND\\NewProg.zip", "NEWPROG.ZIP"},
      {"A:README", "README"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testing::ScratchDir scratch;
    testing::writeFile(scratch / "ONE.DSC", "OUT FILE " + c.path + "\r\nSUBJ s\r\n");
    DescriptionList dscs;
    scanDscTree(Text(scratch.path()), dscs);
    ASSERT_EQ(dscs.count(), 1u);
    EXPECT_EQ(dscs.begin()->second.fileName.str(), c.fileName);
  }
}

// kavren-dos cuts every path to 79 characters, so below that depth the cut paths name
// directories met before: the walk must end all the same.
TEST(DscReaderDosTest, DeepBranchingTreeEnds) {
  testing::ScratchDir scratch;
  std::string relative;
  std::vector<std::string> fitting;
  for (int level = 0; level < 60; ++level) {
    std::string name = testing::numbered("F", level, ".ZIP");
    std::string path = scratch / (relative + testing::numbered("L", level, ".DSC"));
    testing::writeFile(path, "OUT FILE " + name + "\r\nSUBJ s\r\n");
    testing::makeDirectories(scratch / (relative + "E"));
    if (path.size() <= 79) fitting.push_back(name);
    relative += "D/";
  }
  DescriptionList dscs;
  scanDscTree(Text(scratch.path()), dscs);

  ASSERT_GT(fitting.size(), 5u);
  for (const std::string& name : fitting) EXPECT_NE(dscs.find(Text(name)), nullptr) << name;
}

}  // namespace
}  // namespace kavren
