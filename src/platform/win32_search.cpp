// Directory search on Windows: FindFirstFile over every entry, hidden and system entries left
// out, matched by kavren itself (the system would also match the short 8.3 names).

#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "platform/build.h"
#include "platform/host.h"
#include "platform/listing.h"
#include "platform/win32_host.h"

namespace kavren::platform {

namespace {

bool isDotEntry(std::string_view name) {
  return name == "." || name == "..";
}

// The entry as a search shows it; nothing for "." and "..", a hidden or system entry, a link that
// leads nowhere, a name the build cannot see, or one the code page cannot spell (the system puts a
// '?' for each character it lacks, which no file name holds).
std::optional<Match> visibleEntry(const std::string& directory, const WIN32_FIND_DATAA& found) {
  std::string_view diskName = found.cFileName;
  DWORD attributes = found.dwFileAttributes;
  if (isDotEntry(diskName)) return std::nullopt;
  if ((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) return std::nullopt;
  if (diskName.find('?') != std::string_view::npos) return std::nullopt;
  std::optional<Text> name = build::searchName(diskName);
  if (!name) return std::nullopt;
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (link) {
    attributes = win32::attributesOf(host::joinHost(directory, diskName));
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  }
  return Match{*name, std::string(diskName), win32::isDirectory(attributes), link};
}

}  // namespace

namespace host {

DirectoryEntries readDirectory(const std::string& hostDirectory) {
  DirectoryEntries read;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileExA(joinHost(hostDirectory, "*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return read;
  do {
    if (auto match = visibleEntry(hostDirectory, found)) {
      read.visible.push_back(std::move(*match));
    } else if (!isDotEntry(found.cFileName)) {
      read.unseen = true;
    }
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
  return read;
}

}  // namespace host

std::vector<Match> search(std::string_view pattern, SearchMask mask) {
  pattern = host::cutName(pattern);
  std::size_t directory = directoryLength(pattern);
  return Listing::read(pattern.substr(0, directory)).matches(pattern.substr(directory), mask);
}

}  // namespace kavren::platform
