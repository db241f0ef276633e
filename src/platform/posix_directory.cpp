// Directories held open on POSIX hosts.

#include "platform/directory.h"
#include "platform/paths.h"

namespace kavren::platform {

Directory::Directory(std::string_view path) : hostPath_(platform::hostPath(path)) {}

Directory::~Directory() = default;

}  // namespace kavren::platform
