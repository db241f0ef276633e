// Directories on Windows, whose files are reached by their paths.

#include "platform/directory.h"
#include "platform/paths.h"

namespace kavren::platform {

Directory::Directory(std::string_view path) : hostPath_(platform::hostPath(path)) {}

Directory::~Directory() = default;

}  // namespace kavren::platform
