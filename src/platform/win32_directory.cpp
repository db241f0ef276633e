// Directories on Windows, whose files are reached by their paths.

#include "platform/directory.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/win32_host.h"

namespace kavren::platform {

Directory::Directory(std::string_view path) : hostPath_(platform::hostPath(path)) {}

Directory::~Directory() = default;

namespace win32 {

std::string pathIn(const Directory& directory, std::string_view name) {
  return directory.hostPath().empty() ? std::string() : host::joinHost(directory.hostPath(), name);
}

}  // namespace win32

}  // namespace kavren::platform
