// Directory search on Windows: FindFirstFile over every entry, hidden and system entries left
// out, matched by kavren itself (the system would also match the short 8.3 names).

#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "host/build.h"
#include "host/directory_listing.h"
#include "host/native.h"
#include "host/win32/win32_host.h"

namespace kavren::host {

namespace {

bool isDotEntry(std::string_view name) {
  return name == "." || name == "..";
}

// Whether a search shows the entry: not "." or "..", not hidden or system, not a link that
// leads nowhere, and a name the code page can spell (the system puts a '?' for each character it
// lacks, which no file name holds).
bool shown(const std::string& directory, const WIN32_FIND_DATAA& found,
           const native::EntrySink& take) {
  std::string_view diskName = found.cFileName;
  DWORD attributes = found.dwFileAttributes;
  if (isDotEntry(diskName)) return false;
  if ((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) return false;
  if (diskName.find('?') != std::string_view::npos) return false;
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (link) {
    attributes = win32::attributesOf(native::joinHost(directory, diskName));
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  }
  return take(diskName, win32::isDirectory(attributes), link);
}

}  // namespace

namespace native {

bool readDirectory(const std::string& hostDirectory, const EntrySink& take) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileExA(joinHost(hostDirectory, "*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool unseen = false;
  do {
    const bool taken = shown(hostDirectory, found, take);
    unseen = unseen || (!taken && !isDotEntry(found.cFileName));
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
  return unseen;
}

bool readDirectory(const Directory& directory, const EntrySink& take) {
  return readDirectory(directory.hostPath(), take);
}

}  // namespace native

}  // namespace kavren::host
