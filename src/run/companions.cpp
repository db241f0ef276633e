#include "run/companions.h"

#include <algorithm>

#include "base/path.h"

namespace kavren {

namespace {

// A last component ending in a point and three characters, as KAVREN.EXE does.
bool endsInThreeCharacterExtension(std::string_view path) {
  if (path.size() < 4 || path[path.size() - 4] != '.') return false;
  return std::ranges::none_of(path.substr(path.size() - 3), isSeparator);
}

}  // namespace

CompanionFiles companionFiles(std::string_view ownPath) {
  Text base = endsInThreeCharacterExtension(ownPath) ? Text(ownPath.substr(0, ownPath.size() - 3))
                                                     : Text(ownPath) + ".";
  return {base + "CFG", base + "LST", base + "ARC"};
}

}  // namespace kavren
