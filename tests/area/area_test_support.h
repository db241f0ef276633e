#pragma once

// Test support for the area tests: a board of settings and lists, and a scratch directory that
// is the working directory of the test, with COMSPEC naming a shell that records every
// command it is asked to run before it runs it.

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "area/area_processor.h"
#include "host/host_state.h"
#include "support/scratch.h"

namespace kavren::testing {

struct TestBoard {
  Settings settings = defaultSettings("", "");
  AreaList areas;
  ArchiverList archivers;
  DescriptionList tics;
  DescriptionList dscs;
  Shortfalls shortfalls;
  Board board{settings, areas, archivers, tics, dscs, shortfalls};

  void addArchiver(const std::string& extension, const std::string& command) {
    archivers.append({Text(extension), Text(command)});
  }
  void addTic(const std::string& fileName, std::vector<Text> description) {
    tics.insert(makeDescriptionRecord("FILE.TIC", fileName, std::move(description)));
  }
  void addDsc(const std::string& fileName, std::vector<Text> description) {
    dscs.insert(makeDescriptionRecord("FILE.DSC", fileName, std::move(description)));
  }
};

// scratch/work is the working directory; the areas lie beside it.
class WorkingScratch {
 public:
  WorkingScratch() {
    makeDirectories(dir / "work");
    host.startIn(dir / "work");
    host.set("COMSPEC", calls() + ".sh");
    writeFile(calls() + ".sh", "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> " + calls() +
                                   "\nexec /bin/sh \"$@\"\n");
    chmod((calls() + ".sh").c_str(), 0755);
  }

  std::string path(const std::string& relative) const { return dir / relative; }
  std::string work(const std::string& name) const { return dir / ("work/" + name); }

  // Every interpreter run so far, as "first argument|second argument".
  std::vector<std::string> commands() const {
    std::vector<std::string> lines;
    std::ifstream in(calls());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  ScratchDir dir;
  HostState host;

 private:
  std::string calls() const { return dir / "calls"; }
};

}  // namespace kavren::testing
