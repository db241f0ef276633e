// The path texts that every host reads the same way.

#include <algorithm>
#include <string_view>

#include "host/build.h"
#include "host/directory.h"
#include "host/native.h"
#include "host/paths.h"

namespace kavren::host {

bool holdsCommandSyntax(std::string_view hostPath) {
  return hostPath.find_first_of(native::commandSyntax()) != std::string_view::npos;
}

std::string shownPath(std::string_view path) {
  const std::string host = hostPath(path);
  return host.empty() ? std::string(path) : host;
}

std::string Directory::hostPathOf(std::string_view name) const {
  return native::joinHost(hostPath_, name);
}

bool namedWhole(std::string_view path) {
  return native::cutName(path).size() == path.size();
}

namespace native {

// The system's calls end a path at its first NUL byte, so kavren's rules must end it there too:
// "..<NUL>" would otherwise pass as a name and then lead above the drive's root.
std::string_view cutName(std::string_view path) {
  return path.substr(0, std::min(path.find('\0'), build::nameLimit()));
}

}  // namespace native

}  // namespace kavren::host
