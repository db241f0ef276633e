#include "run/companions.h"

namespace kavren {

namespace {

// A last component ending in a point and three characters, as KAVREN.EXE does.
bool endsInThreeCharacterExtension(std::string_view path) {
  if (path.size() < 4 || path[path.size() - 4] != '.') return false;
  return path.substr(path.size() - 3).find_first_of("\\/") == std::string_view::npos;
}

}  // namespace

CompanionFiles companionFiles(std::string_view ownPath) {
  Text base = endsInThreeCharacterExtension(ownPath) ? Text(ownPath.substr(0, ownPath.size() - 3))
                                                     : Text(ownPath) + ".";
  return {base + "CFG", base + "LST", base + "ARC"};
}

}  // namespace kavren
