// The entries of a directory as the searches see them, read once by the host's Listing::read:
// matching, lookups ignoring case, and the program's own writes recorded in place.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/position_table.h"
#include "platform/build.h"
#include "platform/host.h"
#include "platform/listing.h"
#include "platform/paths.h"

namespace kavren::platform {

namespace {

bool admitted(const Match& match, SearchMask mask) {
  return mask == SearchMask::filesAndDirectories || !match.directory;
}

bool inOrder(const Match& a, const Match& b) {
  const int order = a.name.view().compare(b.name.view());
  return order != 0 ? order < 0 : a.diskName < b.diskName;
}

// The first eight bytes as one number in the bytes' order: most comparisons in a sort of names
// end there, without comparing the strings.
std::uint64_t orderKey(std::string_view name) {
  const std::uint64_t key = name.empty() ? 0 : words::load(name, 0);
  return std::endian::native == std::endian::little ? __builtin_bswap64(key) : key;
}

// Positions 0 to n-1 in the order of the texts' keys, ties broken by `less` on positions.
template <class TextAt, class Less>
std::vector<std::uint32_t> sortedPositions(std::size_t count, TextAt textAt, Less less) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(count);
  for (std::uint32_t i = 0; i < count; ++i) keyed[i] = {orderKey(textAt(i)), i};
  auto before = [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : less(a.second, b.second);
  };
  // Some file systems return their names in order already.
  if (!std::is_sorted(keyed.begin(), keyed.end(), before)) {
    std::sort(keyed.begin(), keyed.end(), before);
  }
  std::vector<std::uint32_t> positions(count);
  for (std::size_t i = 0; i < count; ++i) positions[i] = keyed[i].second;
  return positions;
}

// Room for the files kavren creates in a directory after reading it, so that recording them does
// not move every entry to a larger block.
constexpr std::size_t ownFilesRoom = 4;

// Sorts positions rather than the entries themselves: an entry is two strings to move.
void sortEntries(std::vector<Match>& entries) {
  const std::vector<std::uint32_t> order = sortedPositions(
      entries.size(), [&](std::size_t i) -> std::string_view { return entries[i].name; },
      [&](std::uint32_t a, std::uint32_t b) { return inOrder(entries[a], entries[b]); });
  std::vector<Match> sorted;
  sorted.reserve(entries.size() + ownFilesRoom);
  for (std::uint32_t position : order) sorted.push_back(std::move(entries[position]));
  entries = std::move(sorted);
}

}  // namespace

// The entries in their order, their upper-cased names and the groups of equal ones, and the
// marks of the listing's user.
class Listing::Index {
 public:
  std::string hostDirectory;
  std::vector<Match> entries;  // sorted by name, then by the name as stored
  bool unseenEntries = false;  // entries no search shows, hidden ones aside

  void build();
  const Match* firstAdmitted(std::string_view upper, SearchMask mask);
  std::optional<std::string_view> storedNameReached(std::string_view written);
  // Every entry's name as stored that equals `name` ignoring case, in the entries' order.
  std::vector<std::string> spellingsOf(std::string_view name);
  Text wholeHostPath(const Text& path, std::string_view diskName) const;
  // The entry's place in entries; entries.size() for a match that is not one of them.
  std::size_t positionOf(const Match& entry) const;
  std::string_view upperName(std::size_t at) const { return upperNames_[at]; }
  bool markName(std::size_t at);
  bool marked(std::size_t at) const { return marked_[at] != 0; }
  void recordCreated(Match created);
  void recordRemoved(std::size_t at);

 private:
  static constexpr std::uint32_t noEntry = UINT32_MAX;
  // The upper-cased name of an entry: the texts of upperGroups_.
  struct UpperAt {
    const Index* index;
    std::string_view operator()(std::size_t position) const { return index->upperNames_[position]; }
  };
  UpperAt upperAt() const { return {this}; }
  std::uint32_t firstUpper(std::string_view upper);
  void indexGroups();

  std::vector<std::string> upperNames_;  // the entries' names upper-cased, beside entries
  std::vector<char> marked_;             // beside entries: marked by markName
  // Beside entries: the next entry of the same upper-cased name, in their order.
  std::vector<std::uint32_t> nextSameUpper_;
  // upper-cased name -> the first of its entries
  PositionTable upperGroups_;
  bool groupsStale_ = true;
  bool anyMarked_ = false;
};

// The first entry whose upper-cased name is `upper`; `noEntry` when none has it.
std::uint32_t Listing::Index::firstUpper(std::string_view upper) {
  if (groupsStale_) indexGroups();
  const std::size_t first = upperGroups_.find(upper, PositionTable::hashOf(upper), upperAt());
  return first == PositionTable::none ? noEntry : static_cast<std::uint32_t>(first);
}

void Listing::Index::build() {
  sortEntries(entries);
  upperNames_.clear();
  upperNames_.reserve(entries.size() + ownFilesRoom);
  for (const Match& entry : entries) upperNames_.push_back(upperBytes(entry.name));
  marked_.reserve(entries.size() + ownFilesRoom);
  marked_.assign(entries.size(), 0);
  nextSameUpper_.reserve(entries.size() + ownFilesRoom);
  nextSameUpper_.assign(entries.size(), noEntry);
  groupsStale_ = true;
}

// Each upper-cased name once, at the first of its entries, which chain on in their order. Built
// at the first lookup after a change, as kavren's own writes come in pairs before the lookups.
void Listing::Index::indexGroups() {
  groupsStale_ = false;
  upperGroups_.reset(entries.size());
  // From the last entry back, each one becomes the first of its name, ahead of the later ones.
  for (std::size_t i = entries.size(); i-- > 0;) {
    const std::string& upper = upperNames_[i];
    const std::uint32_t hash = PositionTable::hashOf(upper);
    const std::size_t later = upperGroups_.set(upper, hash, upperAt(), i);
    nextSameUpper_[i] = later == PositionTable::none ? noEntry : static_cast<std::uint32_t>(later);
  }
}

const Match* Listing::Index::firstAdmitted(std::string_view upper, SearchMask mask) {
  const Text* previous = nullptr;
  for (std::uint32_t at = firstUpper(upper); at != noEntry; at = nextSameUpper_[at]) {
    const Match& entry = entries[at];
    if ((previous == nullptr || *previous != entry.name) && admitted(entry, mask)) return &entry;
    previous = &entry.name;
  }
  return nullptr;
}

std::vector<std::string> Listing::Index::spellingsOf(std::string_view name) {
  std::vector<std::string> spellings;
  for (std::uint32_t at = firstUpper(upperBytes(name)); at != noEntry; at = nextSameUpper_[at]) {
    if (equalIgnoringCase(entries[at].diskName, name)) spellings.push_back(entries[at].diskName);
  }
  return spellings;
}

// The name as stored that resolving `written` here reaches ("" for none), when the listing can
// tell.
std::optional<std::string_view> Listing::Index::storedNameReached(std::string_view written) {
  // An entry the listing does not hold might be the spelling that resolving the name reaches.
  if (hostDirectory.empty() || unseenEntries || written.starts_with('.')) return std::nullopt;
  const std::string upper = upperBytes(written);
  // The spelling as written, else the first in byte order.
  const std::string* reached = nullptr;
  for (std::uint32_t at = firstUpper(upper); at != noEntry; at = nextSameUpper_[at]) {
    const std::string& stored = entries[at].diskName;
    if (!equalIgnoringCase(stored, written)) continue;
    if (stored == written) return stored;
    if (reached == nullptr || stored < *reached) reached = &stored;
  }
  return reached == nullptr ? std::string_view() : std::string_view(*reached);
}

// The host path of the stored name in this directory; `path` where either would be cut, and
// so name another file.
Text Listing::Index::wholeHostPath(const Text& path, std::string_view diskName) const {
  const std::string host = host::joinHost(hostDirectory, diskName);
  if (host::cutName(path).size() != path.size() || host::cutName(host).size() != host.size() ||
      host.size() > Text::limit) {
    return path;
  }
  return Text(host);
}

std::size_t Listing::Index::positionOf(const Match& entry) const {
  const std::less<const Match*> before;
  if (before(&entry, entries.data()) || !before(&entry, entries.data() + entries.size())) {
    return entries.size();
  }
  return static_cast<std::size_t>(&entry - entries.data());
}

bool Listing::Index::markName(std::size_t at) {
  if (marked_[at] != 0) return false;
  if (groupsStale_) indexGroups();
  for (auto same = static_cast<std::uint32_t>(at); same != noEntry; same = nextSameUpper_[same]) {
    marked_[same] = 1;
  }
  anyMarked_ = true;
  return true;
}

void Listing::Index::recordCreated(Match created) {
  char mark = 0;
  for (std::uint32_t same = anyMarked_ ? firstUpper(upperBytes(created.name)) : noEntry;
       same != noEntry && mark == 0; same = nextSameUpper_[same]) {
    mark = marked_[same];
  }
  auto position = std::lower_bound(entries.begin(), entries.end(), created, inOrder);
  if (position != entries.end() && position->diskName == created.diskName) return;
  const auto at = static_cast<std::size_t>(position - entries.begin());
  const auto offset = static_cast<std::ptrdiff_t>(at);
  upperNames_.insert(upperNames_.begin() + offset, upperBytes(created.name));
  entries.insert(position, std::move(created));
  marked_.insert(marked_.begin() + offset, mark);
  nextSameUpper_.insert(nextSameUpper_.begin() + offset, noEntry);
  if (groupsStale_) return;
  // Kept up to date rather than rebuilt: the lookups of a list check follow this record.
  for (std::uint32_t& next : nextSameUpper_) next += next != noEntry && next >= at ? 1 : 0;
  upperGroups_.shiftFrom(at);
  const std::string& upper = upperNames_[at];
  const std::uint32_t hash = PositionTable::hashOf(upper);
  const std::size_t first = upperGroups_.find(upper, hash, upperAt());
  if (first == PositionTable::none || first > at) {
    nextSameUpper_[at] = first == PositionTable::none ? noEntry : static_cast<std::uint32_t>(first);
    upperGroups_.set(upper, hash, upperAt(), at);
    return;
  }
  auto before = static_cast<std::uint32_t>(first);
  while (nextSameUpper_[before] != noEntry && nextSameUpper_[before] < at) {
    before = nextSameUpper_[before];
  }
  nextSameUpper_[at] = nextSameUpper_[before];
  nextSameUpper_[before] = static_cast<std::uint32_t>(at);
}

void Listing::Index::recordRemoved(std::size_t at) {
  const auto offset = static_cast<std::ptrdiff_t>(at);
  entries.erase(entries.begin() + offset);
  upperNames_.erase(upperNames_.begin() + offset);
  marked_.erase(marked_.begin() + offset);
  nextSameUpper_.erase(nextSameUpper_.begin() + offset);
  groupsStale_ = true;
}

Listing::Listing() : index_(std::make_unique<Index>()) {}
Listing::~Listing() = default;
Listing::Listing(Listing&&) noexcept = default;
Listing& Listing::operator=(Listing&&) noexcept = default;

Listing Listing::read(std::string_view directory) {
  return readHost(hostPath(directory));
}

Listing Listing::read(const Directory& directory) {
  return readHost(directory.hostPath());
}

Listing Listing::readHost(std::string hostDirectory) {
  Listing listing;
  Index& index = *listing.index_;
  index.hostDirectory = std::move(hostDirectory);
  if (!index.hostDirectory.empty()) {
    host::DirectoryEntries read = host::readDirectory(index.hostDirectory);
    index.entries = std::move(read.visible);
    index.unseenEntries = read.unseen;
  }
  index.build();
  return listing;
}

const std::string& Listing::hostDirectory() const {
  return index_->hostDirectory;
}

// Entries of equal returned names (kavren-dos shows foo.zip and FOO.ZIP both as FOO.ZIP) come
// once: the first spelling in byte order, the one that opening the name reaches.
void Listing::forEachMatch(std::string_view wildcard, SearchMask mask,
                           const std::function<void(const Match&)>& visit) const {
  host::checkInterrupt();
  // Either build's "*.*" matches every name.
  const bool everything = wildcard == "*.*";
  const std::vector<Match>& entries = index_->entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Match& entry = entries[i];
    if (i > 0 && entries[i - 1].name == entry.name) continue;
    if (admitted(entry, mask) && (everything || build::wildcardMatches(wildcard, entry.name))) {
      visit(entry);
    }
  }
}

std::vector<Match> Listing::matches(std::string_view wildcard, SearchMask mask) const {
  std::vector<Match> found;
  forEachMatch(wildcard, mask, [&](const Match& match) { found.push_back(match); });
  return found;
}

bool Listing::anyMatch(std::string_view wildcard, SearchMask mask) const {
  host::checkInterrupt();
  const std::optional<Text> exact = build::exactName(wildcard);
  if (!exact) return !matches(wildcard, mask).empty();
  return index_->firstAdmitted(*exact, mask) != nullptr;
}

const Match* Listing::exactMatch(std::string_view name, SearchMask mask) const {
  const std::optional<Text> exact = build::exactName(name);
  return exact ? index_->firstAdmitted(*exact, mask) : nullptr;
}

Text Listing::pathToEntry(const Text& path, const Match& entry) const {
  const std::string_view written = path.view().substr(directoryLength(path));
  if (!equalIgnoringCase(written, entry.name)) return path;
  const std::optional<std::string_view> reached = index_->storedNameReached(written);
  return reached && *reached == entry.diskName ? index_->wholeHostPath(path, entry.diskName) : path;
}

std::string Listing::hostPathOfEntry(const Match& entry) const {
  return host::joinHost(index_->hostDirectory, entry.diskName);
}

std::optional<std::vector<std::string>> Listing::storedSpellings(std::string_view name) const {
  if (index_->hostDirectory.empty() || index_->unseenEntries) return std::nullopt;
  return index_->spellingsOf(name);
}

Text Listing::pathToName(const Text& path) const {
  const std::optional<std::string> reached = nameReached(path.view().substr(directoryLength(path)));
  return reached ? index_->wholeHostPath(path, *reached) : path;
}

std::optional<std::string> Listing::nameReached(std::string_view name) const {
  const std::optional<std::string_view> reached = index_->storedNameReached(name);
  if (!reached) return std::nullopt;
  return std::string(reached->empty() ? name : *reached);
}

std::string_view Listing::upperName(const Match& entry) const {
  const std::size_t at = index_->positionOf(entry);
  return at < index_->entries.size() ? index_->upperName(at) : std::string_view();
}

bool Listing::markName(const Match& entry) {
  const std::size_t at = index_->positionOf(entry);
  return at < index_->entries.size() && index_->markName(at);
}

bool Listing::marked(const Match& entry) const {
  const std::size_t at = index_->positionOf(entry);
  return at < index_->entries.size() && index_->marked(at);
}

void Listing::recordCreated(std::string_view diskName) {
  std::optional<Text> name = build::searchName(diskName);
  if (diskName.starts_with('.') || !name) return;
  index_->recordCreated(Match{*name, std::string(diskName), false, false});
}

void Listing::recordRemoved(std::string_view diskName) {
  const std::vector<Match>& entries = index_->entries;
  auto removed = std::find_if(entries.begin(), entries.end(),
                              [&](const Match& entry) { return entry.diskName == diskName; });
  if (removed != entries.end()) {
    index_->recordRemoved(static_cast<std::size_t>(removed - entries.begin()));
  }
}

bool directoryAt(std::string_view path) {
  if (path.empty()) return false;
  const std::vector<Match> found = search(path, SearchMask::filesAndDirectories);
  return !found.empty() && found.front().directory;
}

}  // namespace kavren::platform
