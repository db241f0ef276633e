#include "intake/directory_walk.h"

#include <set>
#include <string>

namespace kavren {

namespace {

bool endsWithSeparator(const Text& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

void walk(const Text& directory, const DirectoryVisit& visit, std::set<std::string>& visited) {
  platform::Listing listing = platform::Listing::read(directory);
  const std::string& host = listing.hostDirectory();
  if (!host.empty() && !visited.insert(host).second) return;
  visit(directory, listing);
  // Hidden entries, "." and ".." among them, never appear in a listing.
  for (const platform::Match& match :
       listing.matches("*.*", platform::SearchMask::filesAndDirectories)) {
    if (!match.directory || match.throughLink) continue;
    if (std::optional<Text> subdirectory = pathIn(directory, match.name)) {
      walk(withSeparator(*subdirectory), visit, visited);
    }
  }
}

}  // namespace

Text withSeparator(Text directory) {
  if (!endsWithSeparator(directory)) directory.push_back('\\');
  return directory;
}

std::optional<Text> pathIn(const Text& directory, std::string_view name) {
  if (directory.size() + name.size() > Text::limit) return std::nullopt;
  return directory + name;
}

std::vector<platform::Match> filesIn(const Text& directory, std::string_view wildcard) {
  return platform::Listing::read(directory).matches(wildcard, platform::SearchMask::files);
}

void walkTree(const Text& directory, const DirectoryVisit& visit) {
  std::set<std::string> visited;
  walk(withSeparator(directory), visit, visited);
}

}  // namespace kavren
