/*
 * Walks a directory tree parents first: walkTree starts one set of host directories, which every
 * recursive call shares, so a repeat met in another branch is skipped too.
 */
#include "intake/directory_walk.h"

#include <optional>
#include <set>
#include <string>

#include "base/path.h"

namespace kavren {

namespace {

void walk(const Text& directory, const DirectoryVisit& visit, std::set<std::string>& visited) {
  host::DirectoryListing listing = host::DirectoryListing::read(directory);
  const std::string& host = listing.hostDirectory();
  // A listing with an empty host directory is still visited but not recorded, as a second one
  // would otherwise count as a repeat.
  if (!host.empty() && !visited.insert(host).second) return;
  visit(directory, listing);
  // Hidden entries, "." and ".." among them, never appear in a listing.
  for (const host::DirectoryEntry& match :
       listing.matches("*.*", host::SearchMask::filesAndDirectories)) {
    // The visited set stops only repeats; a link to a new directory would pass it.
    if (!match.directory || match.throughLink) continue;
    if (std::optional<Text> subdirectory = joinWholePath(directory, match.name)) {
      walk(directoryPrefix(*subdirectory), visit, visited);
    }
  }
}

}  // namespace

void walkTree(const Text& directory, const DirectoryVisit& visit) {
  std::set<std::string> visited;
  walk(directoryPrefix(directory), visit, visited);
}

}  // namespace kavren
