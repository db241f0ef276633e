// The path texts that every host takes apart the same way.

#include <algorithm>
#include <string_view>

#include "platform/build.h"
#include "platform/host.h"

namespace kavren::platform::host {

// The system's calls end a path at its first NUL byte, so kavren's rules must end it there too:
// "..<NUL>" would otherwise pass as a name and then lead above the drive's root.
std::string_view cutName(std::string_view path) {
  return path.substr(0, std::min(path.find('\0'), build::nameLimit()));
}

}  // namespace kavren::platform::host
