#include "run/companions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/path.h"
#include "host/access.h"
#include "host/paths.h"
#include "host/runtime.h"

namespace kavren {

namespace {

// A last component ending in a point and three characters, as KAVREN.EXE does.
bool endsInThreeCharacterExtension(std::string_view path) {
  if (path.size() < 4 || path[path.size() - 4] != '.') return false;
  return std::ranges::none_of(path.substr(path.size() - 3), isSeparator);
}

// The path without the extension of its last component, from its last point; a name that
// begins with its only point has none.
std::string_view withoutExtension(std::string_view path) {
  const std::size_t nameStart = directoryLength(path);
  const std::size_t point = path.rfind('.');
  if (point == std::string_view::npos || point <= nameStart) return path;
  return path.substr(0, point);
}

}  // namespace

CompanionFiles companionFiles(std::string_view ownPath) {
  Text base = endsInThreeCharacterExtension(ownPath) ? Text(ownPath.substr(0, ownPath.size() - 3))
                                                     : Text(ownPath) + ".";
  return {base + "CFG", base + "LST", base + "ARC"};
}

CompanionFiles configuredFiles(std::string_view settingsFile) {
  const Text base(withoutExtension(settingsFile));
  return {Text(settingsFile), base + ".lst", base + ".arc", NamedBy::configOption};
}

Result<CompanionFiles, std::string> runCompanions(std::string_view settingsFile) {
  if (settingsFile.empty()) return companionFiles(host::ownPath());
  const std::string host = host::hostPath(settingsFile);
  const std::string named = "settings file " + (host.empty() ? std::string(settingsFile) : host);
  const std::string list = std::string(withoutExtension(host)) + ".lst";
  // Cut, a path would name another file.
  if (!host::namedWhole(host) || !host::namedWhole(list)) {
    return named + ": its path is too long to be named whole";
  }
  if (const Done readable = host::mayUse(host, host::Use::read); !readable) {
    if (readable.failure().error == ENOENT) return named + " not found";
    return named + " cannot be read: " + std::strerror(readable.failure().error);
  }
  return configuredFiles(host);
}

}  // namespace kavren
