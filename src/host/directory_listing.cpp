// The entries of a directory as the searches see them, read once by the host's readDirectory:
// matching, lookups ignoring case, and the program's own writes recorded in place.

#include "host/directory_listing.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/path.h"
#include "host/build.h"
#include "host/native.h"
#include "host/paths.h"

namespace kavren::host {

namespace {

bool inOrder(const DirectoryEntry& a, const DirectoryEntry& b) {
  return a.name != b.name ? a.name < b.name : a.diskName < b.diskName;
}

}  // namespace

// A name is at most Text::limit bytes, which a block always has room for.
std::string_view DirectoryListing::NameStore::keep(std::string_view name) {
  constexpr std::size_t blockSize = std::size_t{64} << 10;
  // A name is never split over two blocks: with 65500 bytes used, a name of 40 would end at 65540,
  // past 65536, so it starts a new block and the old block's tail stays unused.
  if (blocks_.empty() || used_ + name.size() > blockSize) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    used_ = 0;
  }
  char* kept = blocks_.back().get() + used_;
  std::copy(name.begin(), name.end(), kept);
  used_ += name.size();
  return {kept, name.size()};
}

DirectoryListing DirectoryListing::read(std::string_view directory) {
  return readHost(hostPath(directory), nullptr);
}

DirectoryListing DirectoryListing::read(const Directory& directory) {
  return readHost(directory.hostPath(), &directory);
}

DirectoryListing DirectoryListing::readHost(std::string hostDirectory, const Directory* held) {
  DirectoryListing listing;
  listing.hostDirectory_ = std::move(hostDirectory);
  // An unresolved directory leaves hostDirectory_ empty, which storedNameReached and
  // storedSpellings later take as "cannot tell" rather than "no such name".
  if (listing.hostDirectory_.empty()) return listing;
  // The sink's result tells the host's reader whether the build can see the entry.
  const native::EntrySink take = [&listing](std::string_view diskName, bool isDirectory,
                                            bool link) {
    return listing.add(diskName, isDirectory, link);
  };
  // A directory held open is read through it, not by its path again.
  listing.unseenEntries_ = held != nullptr ? native::readDirectory(*held, take)
                                           : native::readDirectory(listing.hostDirectory_, take);
  // Indexed once the count of entries is known, so that the table never grows.
  listing.byUpper_.reset(listing.entries_.size());
  // Going up by number makes the lowest number the head of each chain of alike names. The table
  // holds numbers, not pointers, so entries_ may still grow afterwards.
  for (std::size_t number = 0; number < listing.entries_.size(); ++number) listing.index(number);
  return listing;
}

// Only appends the entry; the caller must index it before a lookup can find it.
bool DirectoryListing::add(std::string_view diskName, bool directory, bool throughLink) {
  std::string room;
  const std::optional<std::string_view> name = build::searchName(diskName, room);
  if (!name || diskName.size() > Text::limit) return false;
  Entry& entry = entries_.emplace_back();
  entry.diskName = names_.keep(diskName);
  // A changed name may be a view of `room`, which ends with this call, so its bytes are kept
  // separately. In kavren-dos "foo.zip" keeps a second string "FOO.ZIP", while "FOO.ZIP" is stored
  // once and shared by both views.
  entry.name = *name == diskName ? entry.diskName : names_.keep(*name);
  entry.upper = upperBytes(entry.name);
  entry.directory = directory;
  entry.throughLink = throughLink;
  return true;
}

// The table holds just the first entry of an upper-cased name; later ones hang on it through
// nextAlike. Each number may be entered only once: a second time would close the chain into a
// ring, and walks over it would not end.
void DirectoryListing::index(std::size_t number) {
  Entry& entry = entries_[number];
  std::size_t alike = firstAlike(entry.upper);
  if (alike == PositionTable::none) {
    byUpper_.add(PositionTable::hashOf(entry.upper), number);
    return;
  }
  entry.spelledAlike = true;
  // Walks to the chain's tail, marking what it passes. With 2 linked to 5, adding 9 sets 5's
  // nextAlike to 9, and all three are marked as spelled alike.
  for (;; alike = entries_[alike].nextAlike) {
    entries_[alike].spelledAlike = true;
    if (entries_[alike].nextAlike == PositionTable::none) break;
  }
  entries_[alike].nextAlike = number;
}

// `upper` must already be upper-cased, since it is hashed and compared as it stands.
std::size_t DirectoryListing::firstAlike(std::string_view upper) const {
  return byUpper_.find(
      upper, PositionTable::hashOf(upper),
      [&](std::size_t number) -> std::string_view { return entries_[number].upper; });
}

DirectoryEntry DirectoryListing::entryAt(std::size_t number) const {
  const Entry& entry = entries_[number];
  return {entry.name, entry.diskName, entry.directory, entry.throughLink, number};
}

std::vector<std::size_t> DirectoryListing::spellings(std::string_view upper) const {
  std::vector<std::size_t> found;
  for (std::size_t same = firstAlike(upper); same != PositionTable::none;
       same = entries_[same].nextAlike) {
    // Removed entries stay linked in the chain, so they are left out here.
    if (!entries_[same].removed) found.push_back(same);
  }
  std::sort(found.begin(), found.end(),
            [&](std::size_t a, std::size_t b) { return inOrder(entryAt(a), entryAt(b)); });
  return found;
}

// Entries whose names differ in case alone, such as Foo and foo in kavren, share a chain but are
// each shown. Only entries with identical search names compete, and the mask has no say in which
// of those comes first.
bool DirectoryListing::shown(std::size_t number, SearchMask mask) const {
  const Entry& entry = entries_[number];
  if (entry.removed || (mask == SearchMask::files && entry.directory)) return false;
  if (!entry.spelledAlike) return true;
  const std::vector<std::size_t> same = spellings(entry.upper);
  const auto first = std::find_if(same.begin(), same.end(), [&](std::size_t other) {
    return entries_[other].name == entry.name;
  });
  // `first` is always found: the entry itself is not removed, so it is among its own spellings.
  return *first == number;
}

// An entry without alike names is answered from the table alone, without building and sorting a
// vector. An unknown name falls through to an empty list of spellings.
std::optional<DirectoryEntry> DirectoryListing::firstShown(std::string_view upper,
                                                           SearchMask mask) const {
  // Mostly an entry's upper-cased name is its own.
  const std::size_t first = firstAlike(upper);
  if (first != PositionTable::none && !entries_[first].spelledAlike) {
    return shown(first, mask) ? std::optional<DirectoryEntry>(entryAt(first)) : std::nullopt;
  }
  for (const std::size_t number : spellings(upper)) {
    if (shown(number, mask)) return entryAt(number);
  }
  return std::nullopt;
}

// The interrupt check comes once per walk, before the first entry. Each DirectoryEntry handed over
// is a temporary, so a visitor that needs it later must copy it; the names it views stay in place.
void DirectoryListing::forEachEntry(SearchMask mask,
                                    const std::function<void(const DirectoryEntry&)>& visit) const {
  native::checkInterrupt();
  for (std::size_t number = 0; number < entries_.size(); ++number) {
    if (shown(number, mask)) visit(entryAt(number));
  }
}

std::size_t DirectoryListing::fileCount() const {
  std::size_t count = 0;
  // Counts entries, not what a search shows: foo.zip and FOO.ZIP count as two even where
  // kavren-dos shows one.
  for (const Entry& entry : entries_) count += entry.directory || entry.removed ? 0 : 1;
  return count;
}

void DirectoryListing::inSearchOrder(std::vector<DirectoryEntry>& entries) {
  std::sort(entries.begin(), entries.end(), inOrder);
}

std::vector<DirectoryEntry> DirectoryListing::matches(std::string_view wildcard,
                                                      SearchMask mask) const {
  // Either build's "*.*" matches every name.
  const bool everything = wildcard == "*.*";
  std::vector<DirectoryEntry> found;
  forEachEntry(mask, [&](const DirectoryEntry& entry) {
    if (everything || build::wildcardMatches(wildcard, entry.name)) found.push_back(entry);
  });
  inSearchOrder(found);
  return found;
}

void DirectoryListing::forEachMatch(std::string_view wildcard, SearchMask mask,
                                    const std::function<void(const DirectoryEntry&)>& visit) const {
  // The matches are collected before the first visit, so a visitor may record files created or
  // removed. An entry removed on the way is still visited.
  for (const DirectoryEntry& match : matches(wildcard, mask)) visit(match);
}

bool DirectoryListing::anyMatch(std::string_view wildcard, SearchMask mask) const {
  std::string exact;
  if (!build::exactName(wildcard, exact)) return !matches(wildcard, mask).empty();
  // This lookup does not pass through forEachEntry, so it makes the interrupt check itself; the
  // wildcard branch gets it from matches().
  native::checkInterrupt();
  return firstShown(exact, mask).has_value();
}

std::optional<DirectoryEntry> DirectoryListing::exactMatch(std::string_view name,
                                                           SearchMask mask) const {
  std::string exact;
  // The build shapes the name first: kavren-dos turns "longfilename.text" into "LONGFILE.TEX" and
  // looks that up.
  if (!build::exactName(name, exact)) return std::nullopt;
  return firstShown(exact, mask);
}

std::vector<DirectoryEntry> DirectoryListing::otherSpellings(const DirectoryEntry& entry) const {
  std::vector<DirectoryEntry> others;
  if (!entries_[entry.number].spelledAlike) return others;
  for (const std::size_t number : spellings(entries_[entry.number].upper)) {
    // Neither the search mask nor shown() is applied, so spellings that a search hides are listed
    // too.
    if (number != entry.number) others.push_back(entryAt(number));
  }
  return others;
}

std::string_view DirectoryListing::upperName(const DirectoryEntry& entry) const {
  return entries_[entry.number].upper;
}

// The chain is found ignoring case, but the stored name must then agree byte for byte, so that
// recording foo.zip does not touch FOO.ZIP.
std::size_t DirectoryListing::entryStoredAs(std::string_view diskName) const {
  std::string room;
  const std::optional<std::string_view> name = build::searchName(diskName, room);
  if (!name) return PositionTable::none;
  for (std::size_t same = firstAlike(upperBytes(*name)); same != PositionTable::none;
       same = entries_[same].nextAlike) {
    if (entries_[same].diskName == diskName) return same;
  }
  return PositionTable::none;
}

void DirectoryListing::recordCreated(std::string_view diskName) {
  // Hidden names never appear in a listing.
  if (diskName.starts_with('.')) return;
  // Created again after kavren removed it: the entry comes back.
  if (const std::size_t same = entryStoredAs(diskName); same != PositionTable::none) {
    entries_[same].removed = false;
  } else {
    // add() appends, so the new entry's number is the last one. Growing entries_ may move the
    // upper-cased strings, which is why an upperName() view does not outlast it.
    if (add(diskName, false, false)) index(entries_.size() - 1);
  }
}

void DirectoryListing::recordRemoved(std::string_view diskName) {
  if (const std::size_t same = entryStoredAs(diskName); same != PositionTable::none) {
    // Marked, not erased: the table, the chains and the DirectoryEntry values already handed out
    // refer to entries by number, and erasing would shift those.
    entries_[same].removed = true;
  }
}

// Three answers must be kept apart: nothing when the listing cannot tell, an empty view when no
// entry is reached, else the stored name. With Foo.txt and foo.txt stored, "FOO.TXT" reaches
// Foo.txt and "foo.txt" reaches itself.
std::optional<std::string_view> DirectoryListing::storedNameReached(
    std::string_view written) const {
  // An entry the listing does not hold might be the spelling that resolving the name reaches.
  if (hostDirectory_.empty() || unseenEntries_ || written.starts_with('.')) return std::nullopt;
  // The spelling as written, else the first in byte order.
  std::string_view reached;
  for (const std::size_t number : spellings(upperBytes(written))) {
    const std::string_view stored = entries_[number].diskName;
    if (stored == written) return stored;
    if (equalIgnoringCase(stored, written) && (reached.empty() || stored < reached)) {
      reached = stored;
    }
  }
  return reached;
}

// The host path of the stored name in this directory; `path` where either would be cut, and
// so name another file.
Text DirectoryListing::wholeHostPath(const Text& path, std::string_view diskName) const {
  const std::string host = native::joinHost(hostDirectory_, diskName);
  // An unchanged size shows that cutting took nothing off.
  if (native::cutName(path).size() != path.size() || native::cutName(host).size() != host.size() ||
      host.size() > Text::limit) {
    return path;
  }
  return Text(host);
}

Text DirectoryListing::pathToEntry(const Text& path, const DirectoryEntry& entry) const {
  const std::string_view written = path.view().substr(directoryLength(path));
  if (!equalIgnoringCase(written, entry.name)) return path;
  const std::optional<std::string_view> reached = storedNameReached(written);
  // The host path is used only if resolving the written name reaches this very entry. With Foo.txt
  // and foo.txt stored, a path ending in FOO.TXT reaches Foo.txt, so for the entry foo.txt `path`
  // is returned unchanged.
  return reached && *reached == entry.diskName ? wholeHostPath(path, entry.diskName) : path;
}

Text DirectoryListing::pathToName(const Text& path) const {
  const std::optional<std::string> reached = nameReached(path.view().substr(directoryLength(path)));
  return reached ? wholeHostPath(path, *reached) : path;
}

std::optional<std::string> DirectoryListing::nameReached(std::string_view name) const {
  const std::optional<std::string_view> reached = storedNameReached(name);
  if (!reached) return std::nullopt;
  // An empty view means that no entry is reached; the name as written is then the one a new file
  // would get.
  return std::string(reached->empty() ? name : *reached);
}

std::string DirectoryListing::hostPathOfEntry(const DirectoryEntry& entry) const {
  return native::joinHost(hostDirectory_, entry.diskName);
}

std::optional<std::vector<std::string>> DirectoryListing::storedSpellings(
    std::string_view name) const {
  if (hostDirectory_.empty() || unseenEntries_) return std::nullopt;
  std::vector<std::string> stored;
  for (const std::size_t number : spellings(upperBytes(name))) {
    const std::string_view diskName = entries_[number].diskName;
    if (equalIgnoringCase(diskName, name)) stored.emplace_back(diskName);
  }
  // An empty vector says that no such name is stored, unlike the missing value above, which says
  // that the listing cannot tell.
  return stored;
}

std::vector<DirectoryEntry> search(std::string_view pattern, SearchMask mask) {
  // Cut before it is split, so an overlong pattern loses characters from its end, the wildcard's
  // first.
  pattern = native::cutName(pattern);
  const std::size_t directory = directoryLength(pattern);
  // Kept until the next search: the matches are views of it.
  static DirectoryListing searched;
  searched = DirectoryListing::read(pattern.substr(0, directory));
  return searched.matches(pattern.substr(directory), mask);
}

// Runs search(), and so ends the views that an earlier search returned. A path ending with its
// separator leaves an empty wildcard, which matches no entry, and gives false.
bool directoryAt(std::string_view path) {
  if (path.empty()) return false;
  const std::vector<DirectoryEntry> found = search(path, SearchMask::filesAndDirectories);
  return !found.empty() && found.front().directory;
}

}  // namespace kavren::host
