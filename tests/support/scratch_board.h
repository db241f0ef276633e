#pragma once

// Test support: a board in a scratch directory for whole runs of a built executable. The
// program is linked in as `kavren` beside its settings (kavren.CFG), area list (kavren.LST) and
// archiver list (kavren.ARC), which it finds beside the link; a run starts in a directory of its
// own and gives its standard output, standard error and exit status.

#include <string>
#include <vector>

#include "support/scratch.h"

namespace kavren::testing {

// Where the board's parts stand, each a directory under the scratch directory ("" for the
// scratch directory itself).
struct BoardLayout {
  std::string executable = kavrenExe();  // the build the link leads to
  std::string board = {};                // the link and its three lists
  std::string start = "work";            // where the runs start
  // When not 0, each run is ended after these seconds with status 124: a run that would block
  // fails its test instead of stalling the suite.
  int timeLimit = 0;
};

class ScratchBoard {
 public:
  explicit ScratchBoard(BoardLayout layout = {});

  // A path under the board's directory, where the link and its lists stand.
  std::string operator/(const std::string& relative) const;
  // A path under the scratch directory; "" is the scratch directory.
  std::string path(const std::string& relative) const;
  std::string link() const { return *this / "kavren"; }
  std::string start() const { return path(layout_.start); }

  // An area of the board, and the line a run shows when it enters it: the area list's reader
  // upper-cases the path.
  std::string area(const std::string& name) const { return *this / name; }
  std::string shown(const std::string& name) const;

  void writeSettings(const std::string& bytes) const;
  void writeAreaList(const std::string& bytes) const;
  void writeArchivers(const std::string& bytes) const;
  // Makes the areas and writes the area list naming each by its path.
  void listAreas(const std::vector<std::string>& names) const;

  // Leads the link to another build.
  void linkTo(const std::string& executable) const;

  // Runs the link and waits for it. Unless the options say otherwise, the run starts in the
  // start directory with COMSPEC=/bin/sh; the options' variables go on top of that.
  RunResult run(RunOptions options = {}) const;
  // Runs the script with /bin/sh -c as run() runs the link, the link being "$0" and the
  // options' arguments "$1" on: for runs through another program or a shell's redirections.
  RunResult runScript(const std::string& script, RunOptions options = {}) const;
  // Starts a run as testing::launch() does and returns at once.
  int launch(RunOptions options = {}, const std::string& output = "/dev/null") const;

 private:
  std::string prepare(const std::string& program, RunOptions& options) const;

  ScratchDir scratch_;
  BoardLayout layout_;
};

}  // namespace kavren::testing
