// Directories on Windows, whose files are reached by their paths.

#include "host/directory.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/win32/win32_host.h"

namespace kavren::host {

Directory::Directory(std::string_view path) : hostPath_(host::hostPath(path)) {}

Directory::~Directory() = default;

namespace win32 {

std::string pathIn(const Directory& directory, std::string_view name) {
  return directory.hostPath().empty() ? std::string() : native::joinHost(directory.hostPath(), name);
}

}  // namespace win32

}  // namespace kavren::host
