#pragma once

// Where an area's FILES.BBS stands: the file to read, append to and replace, found so that a
// second spelling or a planted link cannot lead the run astray.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_failure.h"
#include "base/text.h"
#include "config/board_lists.h"
#include "host/directory.h"
#include "host/directory_listing.h"

namespace kavren {

inline constexpr std::string_view filesBbsName = "FILES.BBS";
// The rewrite's temporary list, beside the list, or where a file holds that name, the first of
// $KAVREN$.TM1 to $KAVREN$.TM9 that none holds.
inline constexpr std::string_view tempListName = "$KAVREN$.TMP";

// The area's list: as kavren names it, and the directory and the name on disk to read and
// replace it by, with the temporary list beside it. For a list that is a link to one in another
// area, the file it leads to and a temporary list in that file's own directory, so that the
// link stays.
struct FilesBbsFile {
  FileFailure failed(FileStep step, Failure why = {}) const { return {named, step, why}; }

  Text named;  // the area's directory joined with FILES.BBS
  // The temporary list, as a failure names it; none where the name limit would cut its path.
  std::optional<Text> tempNamed;
  const host::Directory* directory = nullptr;
  std::unique_ptr<host::Directory> linkedDirectory;  // the directory a link leads to
  std::string name;                                  // the list's name on disk in `directory`
  std::string tempName;  // the temporary list's; empty when a file stands under each of its names
  bool exists = false;
  bool tempLeftOver = false;  // under tempName stands the temporary list of a killed run
  bool inArea = true;         // the file lies in the area's own directory
  Text linkedArea;            // for a link, the area whose list it leads to
};

// A file's path in the directory, when open, search and run take it whole: cut, it would name
// another file.
std::optional<Text> wholeFilePath(const Text& directory, std::string_view name);

// Finds the list of the area `directory`, held open as `area` and read into `listing`: the
// failure when it cannot be handled (its path cut by the name limit, two spellings of it, a link
// that leads nowhere or to anything but a FILES.BBS directly in one of the board's areas,
// anything but a regular file).
Result<FilesBbsFile, FileFailure> findFilesBbs(const AreaList& areas, const host::Directory& area,
                                               const Text& directory,
                                               const host::DirectoryListing& listing);

}  // namespace kavren
