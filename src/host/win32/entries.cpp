// What stands in a directory under a name, on Windows: its attributes, a reparse point taken for
// a link that is never followed.

#include <cerrno>

#include "base/text.h"
#include "host/entries.h"
#include "host/paths.h"
#include "host/win32/win32_host.h"

namespace kavren::host {

EntryKind entryKind(const Directory& directory, std::string_view name) {
  const DWORD attributes = win32::attributesOf(win32::pathIn(directory, name));
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::none;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::link;
  return win32::isDirectory(attributes) ? EntryKind::other : EntryKind::regularFile;
}

Result<std::string> linkTarget(const Directory& /*directory*/, std::string_view /*name*/) {
  return Failure{EXDEV};
}

// A name without wildcards finds the entry stored under it, in its own spelling.
std::vector<std::string> spellingsIn(const Directory& directory, std::string_view name) {
  const std::string path = win32::pathIn(directory, name);
  WIN32_FIND_DATAA found;
  HANDLE search = path.empty() ? INVALID_HANDLE_VALUE : FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  FindClose(search);
  return {found.cFileName};
}

bool sameDirectory(std::string_view first, std::string_view second) {
  const std::string one = hostPath(first);
  return !one.empty() && equalIgnoringCase(one, hostPath(second));
}

}  // namespace kavren::host
