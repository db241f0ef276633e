#pragma once

#include <string_view>

#include "base/text.h"

namespace kavren {

// The three files beside the program: settings (CFG), area list (LST), archiver list (ARC).
struct CompanionFiles {
  Text settings;
  Text areaList;
  Text arcList;
};

// Their names from the program's path: a last component ending in a point and three
// characters gives up those three; any other path is followed by a point.
CompanionFiles companionFiles(std::string_view ownPath);

}  // namespace kavren
