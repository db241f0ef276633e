#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "base/text.h"

namespace kavren {

// Where the names of the companion files came from.
enum class NamedBy { program, configOption };

// The three files a run reads: settings (CFG), area list (LST), archiver list (ARC).
struct CompanionFiles {
  Text settings;
  Text areaList;
  Text arcList;
  NamedBy namedBy = NamedBy::program;
};

// Their names from the program's path: a last component ending in a point and three
// characters gives up those three; any other path is followed by a point.
CompanionFiles companionFiles(std::string_view ownPath);

// The files of a settings file named by --config: the lists beside it under its name, .lst and
// .arc in place of its extension or after a name without one.
CompanionFiles configuredFiles(std::string_view settingsFile);

// The files of the run: beside the program, or those of the settings file named by --config (a
// relative path taken from the working directory). For a named settings file that cannot be
// read, the line that says why.
Result<CompanionFiles, std::string> runCompanions(std::string_view settingsFile);

}  // namespace kavren
