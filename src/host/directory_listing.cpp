// The entries of a directory as the searches see them, read once by the host's readDirectory:
// matching, lookups ignoring case, and the program's own writes recorded in place.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/position_table.h"
#include "host/build.h"
#include "host/directory_listing.h"
#include "host/native.h"
#include "host/paths.h"

namespace kavren::host {

namespace {

bool admitted(const DirectoryEntry& match, SearchMask mask) {
  return mask == SearchMask::filesAndDirectories || !match.directory;
}

bool inOrder(const DirectoryEntry& a, const DirectoryEntry& b) {
  const int order = a.name.compare(b.name);
  return order != 0 ? order < 0 : a.diskName < b.diskName;
}

// Room for the files kavren creates in a directory after reading it, so that recording them
// moves no entry the matches taken before still view.
constexpr std::size_t ownFilesRoom = 4;

// The room a listing's records start with.
constexpr std::size_t firstRoom = std::size_t{64} << 10;

}  // namespace

void DirectoryListing::inSearchOrder(std::vector<DirectoryEntry>& entries) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i)
    keyed[i] = {words::orderKey(entries[i].name), i};
  auto before = [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : inOrder(entries[a.second], entries[b.second]);
  };
  // Some file systems return their names in order already.
  if (std::is_sorted(keyed.begin(), keyed.end(), before)) return;
  std::sort(keyed.begin(), keyed.end(), before);
  std::vector<DirectoryEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& [key, position] : keyed) sorted.push_back(entries[position]);
  entries = std::move(sorted);
}

// The entries, each kept in one record of a single buffer: a head, the name upper-cased, the
// name as returned when it differs from the name as stored, and the name as stored. A table
// finds each upper-cased name's records, which are linked in a ring.
class DirectoryListing::Index {
 public:
  std::string hostDirectory;
  bool unseenEntries = false;  // entries no search shows, hidden ones aside

  // Takes an entry the host read; false when the build cannot see its name.
  bool take(std::string_view diskName, bool directory, bool throughLink);
  void makeRoom() { records_.reserve(records_.size() + ownFilesRoom * maxRecord); }

  DirectoryEntry matchAt(std::uint32_t place) const;
  std::string_view upperName(std::uint32_t place) const {
    return {records_.data() + place + sizeof(Head), headAt(place).nameSize};
  }
  // Hands `visit` each entry a search under the mask shows, in the records' order; with
  // `skipMarked` only those markName() did not mark.
  void forEachShown(SearchMask mask, const std::function<void(const DirectoryEntry&)>& visit,
                    bool skipMarked = false);
  std::optional<DirectoryEntry> firstAdmitted(std::string_view upper, SearchMask mask);
  // What firstAdmitted finds for a name without wildcards; none for a wildcard too.
  std::optional<DirectoryEntry> exactMatch(std::string_view name, SearchMask mask) {
    return build::exactName(name, name_) ? firstAdmitted(name_, mask) : std::nullopt;
  }
  std::optional<std::string_view> storedNameReached(std::string_view written);
  // Every entry's name as stored that equals `name` ignoring case, in search order.
  std::vector<std::string> spellingsOf(std::string_view name);
  Text wholeHostPath(const Text& path, std::string_view diskName) const;
  bool markName(std::uint32_t place);
  bool marked(std::uint32_t place) const { return (headAt(place).flags & markedFlag) != 0; }
  void recordCreated(std::string_view diskName);
  void recordRemoved(std::string_view diskName);

 private:
  static constexpr std::uint32_t noPlace = UINT32_MAX;
  static constexpr std::uint8_t directoryFlag = 1, linkFlag = 2, markedFlag = 4, removedFlag = 8,
                                storedNameFlag = 16;  // the name returned is the name as stored
  struct Head {
    std::uint32_t nextSameUpper;  // the ring of equal upper-cased names; itself when alone
    std::uint8_t nameSize;
    std::uint8_t diskSize;
    std::uint8_t flags;
    std::uint8_t unused;
  };
  static constexpr std::size_t maxRecord = sizeof(Head) + std::size_t{3} * 255 + alignof(Head);
  struct UpperAt {
    const Index* index;
    std::string_view operator()(std::size_t place) const {
      return index->upperName(static_cast<std::uint32_t>(place));
    }
  };

  Head headAt(std::uint32_t place) const {
    Head head;
    std::memcpy(&head, records_.data() + place, sizeof head);
    return head;
  }
  void setHead(std::uint32_t place, const Head& head) {
    std::memcpy(records_.data() + place, &head, sizeof head);
  }
  void setFlags(std::uint32_t place, std::uint8_t set, std::uint8_t cleared = 0) {
    Head head = headAt(place);
    head.flags = static_cast<std::uint8_t>((head.flags | set) & ~cleared);
    setHead(place, head);
  }
  bool removed(std::uint32_t place) const { return (headAt(place).flags & removedFlag) != 0; }
  // The first place of the ring through `first` (`noPlace` for none) that `found` takes,
  // removed records included; `noPlace` when it takes none.
  template <class Found>
  std::uint32_t findInRing(std::uint32_t first, Found found) const {
    if (first == noPlace) return noPlace;
    std::uint32_t at = first;
    do {
      if (found(at)) return at;
      at = headAt(at).nextSameUpper;
    } while (at != first);
    return noPlace;
  }
  static std::size_t recordSize(const Head& head);
  std::uint32_t nextPlace(std::uint32_t place) const;
  std::uint32_t append(std::string_view diskName, std::string_view name, std::uint8_t flags);
  void link(std::uint32_t place);
  std::uint32_t firstUpper(std::string_view upper);
  void indexGroups();
  // The live entries of the place's ring, in search order.
  std::vector<DirectoryEntry> ringOf(std::uint32_t place) const;
  bool shownBefore(const DirectoryEntry& entry) const;

  std::string records_;
  std::string name_;  // a name being taken or looked up, reused
  std::size_t count_ = 0;
  PositionTable upperGroups_;  // upper-cased name -> the place of one of its records
  bool groupsStale_ = true;
  bool anyMarked_ = false;
};

// A record's size: its head and texts, rounded up so that the next head is aligned.
std::size_t DirectoryListing::Index::recordSize(const Head& head) {
  std::size_t size = sizeof(Head) + head.nameSize + head.diskSize;
  if ((head.flags & storedNameFlag) == 0) size += head.nameSize;
  return (size + alignof(Head) - 1) / alignof(Head) * alignof(Head);
}

std::uint32_t DirectoryListing::Index::nextPlace(std::uint32_t place) const {
  return static_cast<std::uint32_t>(place + recordSize(headAt(place)));
}

std::uint32_t DirectoryListing::Index::append(std::string_view diskName, std::string_view name,
                                              std::uint8_t flags) {
  const auto place = static_cast<std::uint32_t>(records_.size());
  // Mostly the name returned is a view of the name as stored.
  if ((name.data() == diskName.data() && name.size() == diskName.size()) || name == diskName) {
    flags |= storedNameFlag;
  }
  const Head head{place, static_cast<std::uint8_t>(name.size()),
                  static_cast<std::uint8_t>(diskName.size()), flags, 0};
  const std::size_t end = place + recordSize(head);
  // Grown four times over, from room for a directory of a thousand or two: doubling from
  // nothing copied the records of every area once more as they came in.
  if (end > records_.capacity()) records_.reserve(std::max(4 * records_.capacity(), firstRoom));
  records_.resize(end);
  char* text = records_.data() + place;
  std::memcpy(text, &head, sizeof head);
  text += sizeof head;
  for (const char c : name) *text++ = upperCase(c);
  if ((flags & storedNameFlag) == 0) text = std::copy(name.begin(), name.end(), text);
  std::copy(diskName.begin(), diskName.end(), text);
  ++count_;
  return place;
}

bool DirectoryListing::Index::take(std::string_view diskName, bool directory, bool throughLink) {
  // Places are 32 bits: a directory beyond them shows the entries that fit.
  const std::optional<std::string_view> name = build::searchName(diskName, name_);
  if (!name || diskName.size() > 255 || records_.size() > UINT32_MAX - maxRecord) return false;
  append(diskName, *name,
         static_cast<std::uint8_t>((directory ? directoryFlag : 0) | (throughLink ? linkFlag : 0)));
  return true;
}

DirectoryEntry DirectoryListing::Index::matchAt(std::uint32_t place) const {
  const Head head = headAt(place);
  const char* upper = records_.data() + place + sizeof(Head);
  const char* disk =
      upper + head.nameSize + ((head.flags & storedNameFlag) != 0 ? 0 : head.nameSize);
  const std::string_view diskName(disk, head.diskSize);
  const std::string_view name = (head.flags & storedNameFlag) != 0
                                    ? diskName
                                    : std::string_view(upper + head.nameSize, head.nameSize);
  return {name, diskName, (head.flags & directoryFlag) != 0, (head.flags & linkFlag) != 0, place};
}

// Puts the record into the ring of its upper-cased name.
void DirectoryListing::Index::link(std::uint32_t place) {
  const std::string_view upper = upperName(place);
  const std::size_t other =
      upperGroups_.set(upper, PositionTable::hashOf(upper), UpperAt{this}, place);
  if (other == PositionTable::none) return;
  const auto joined = static_cast<std::uint32_t>(other);
  Head head = headAt(place), ring = headAt(joined);
  head.nextSameUpper = ring.nextSameUpper;
  ring.nextSameUpper = place;
  setHead(place, head);
  setHead(joined, ring);
}

// Each upper-cased name once, at one of its records. Built at the first lookup, once the count
// of entries is known: a table grown while the entries come in would place each of them again.
void DirectoryListing::Index::indexGroups() {
  groupsStale_ = false;
  upperGroups_.reset(count_ + ownFilesRoom);
  for (std::uint32_t place = 0; place < records_.size(); place = nextPlace(place)) {
    if (!removed(place)) link(place);
  }
}

// A record of the upper-cased name `upper`; `noPlace` when none has it.
std::uint32_t DirectoryListing::Index::firstUpper(std::string_view upper) {
  if (groupsStale_) indexGroups();
  const std::size_t found = upperGroups_.find(upper, PositionTable::hashOf(upper), UpperAt{this});
  return found == PositionTable::none ? noPlace : static_cast<std::uint32_t>(found);
}

std::vector<DirectoryEntry> DirectoryListing::Index::ringOf(std::uint32_t place) const {
  std::vector<DirectoryEntry> ring;
  findInRing(place, [&](std::uint32_t at) {
    if (!removed(at)) ring.push_back(matchAt(at));
    return false;
  });
  std::sort(ring.begin(), ring.end(), inOrder);
  return ring;
}

// Whether another spelling of the entry's returned name comes before it in search order.
bool DirectoryListing::Index::shownBefore(const DirectoryEntry& entry) const {
  return findInRing(entry.place, [&](std::uint32_t at) {
           const DirectoryEntry other = matchAt(at);
           return !removed(at) && other.name == entry.name && inOrder(other, entry);
         }) != noPlace;
}

// Entries of equal returned names (kavren-dos shows foo.zip and FOO.ZIP both as FOO.ZIP) come
// once: the first spelling in byte order, the one that opening the name reaches.
void DirectoryListing::Index::forEachShown(SearchMask mask,
                                           const std::function<void(const DirectoryEntry&)>& visit,
                                           bool skipMarked) {
  if (groupsStale_) indexGroups();
  for (std::uint32_t place = 0; place < records_.size(); place = nextPlace(place)) {
    if (removed(place) || (skipMarked && marked(place))) continue;
    const DirectoryEntry entry = matchAt(place);
    if (!admitted(entry, mask)) continue;
    if (headAt(place).nextSameUpper == place || !shownBefore(entry)) visit(entry);
  }
}

std::optional<DirectoryEntry> DirectoryListing::Index::firstAdmitted(std::string_view upper,
                                                                     SearchMask mask) {
  const std::uint32_t first = firstUpper(upper);
  if (first == noPlace) return std::nullopt;
  const Head head = headAt(first);
  if (head.nextSameUpper == first) {
    const DirectoryEntry entry = matchAt(first);
    if (removed(first) || !admitted(entry, mask)) return std::nullopt;
    return entry;
  }
  const std::vector<DirectoryEntry> ring = ringOf(first);
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if ((i == 0 || ring[i - 1].name != ring[i].name) && admitted(ring[i], mask)) return ring[i];
  }
  return std::nullopt;
}

std::vector<std::string> DirectoryListing::Index::spellingsOf(std::string_view name) {
  std::vector<std::string> spellings;
  const std::uint32_t first = firstUpper(upperBytes(name));
  if (first == noPlace) return spellings;
  for (const DirectoryEntry& entry : ringOf(first)) {
    if (equalIgnoringCase(entry.diskName, name)) spellings.emplace_back(entry.diskName);
  }
  return spellings;
}

// The name as stored that resolving `written` here reaches ("" for none), when the listing can
// tell.
std::optional<std::string_view> DirectoryListing::Index::storedNameReached(
    std::string_view written) {
  // An entry the listing does not hold might be the spelling that resolving the name reaches.
  if (hostDirectory.empty() || unseenEntries || written.starts_with('.')) return std::nullopt;
  // The spelling as written, else the first in byte order.
  std::string_view reached;
  const std::uint32_t exact = findInRing(firstUpper(upperBytes(written)), [&](std::uint32_t at) {
    const std::string_view stored = matchAt(at).diskName;
    if (removed(at) || !equalIgnoringCase(stored, written)) return false;
    if (reached.empty() || stored < reached) reached = stored;
    return stored == written;
  });
  return exact == noPlace ? reached : matchAt(exact).diskName;
}

// The host path of the stored name in this directory; `path` where either would be cut, and
// so name another file.
Text DirectoryListing::Index::wholeHostPath(const Text& path, std::string_view diskName) const {
  const std::string host = native::joinHost(hostDirectory, diskName);
  if (native::cutName(path).size() != path.size() || native::cutName(host).size() != host.size() ||
      host.size() > Text::limit) {
    return path;
  }
  return Text(host);
}

// Marks the entry and the spellings of its name that a search shows after it.
bool DirectoryListing::Index::markName(std::uint32_t place) {
  if (marked(place)) return false;
  anyMarked_ = true;
  if (headAt(place).nextSameUpper == place) {
    setFlags(place, markedFlag);
    return true;
  }
  const DirectoryEntry entry = matchAt(place);
  for (const DirectoryEntry& same : ringOf(place)) {
    if (!inOrder(same, entry)) setFlags(same.place, markedFlag);
  }
  return true;
}

void DirectoryListing::Index::recordCreated(std::string_view diskName) {
  const std::optional<std::string_view> searched =
      diskName.starts_with('.') ? std::nullopt : build::searchName(diskName, name_);
  if (!searched) return;
  const std::string_view name = *searched;
  std::uint8_t mark = 0;
  const std::uint32_t same = findInRing(firstUpper(upperBytes(name)), [&](std::uint32_t at) {
    if (!removed(at)) mark |= headAt(at).flags & markedFlag;
    return matchAt(at).diskName == diskName;
  });
  // Created again after kavren removed it: the record comes back.
  if (same != noPlace) {
    setFlags(same, 0, removedFlag);
    return;
  }
  link(append(diskName, name, anyMarked_ ? mark : 0));
}

void DirectoryListing::Index::recordRemoved(std::string_view diskName) {
  const std::optional<std::string_view> name = build::searchName(diskName, name_);
  const std::uint32_t first = name ? firstUpper(upperBytes(*name)) : noPlace;
  const std::uint32_t same =
      findInRing(first, [&](std::uint32_t at) { return matchAt(at).diskName == diskName; });
  if (same != noPlace) setFlags(same, removedFlag);
}

DirectoryListing::DirectoryListing() : index_(std::make_unique<Index>()) {}
DirectoryListing::~DirectoryListing() = default;
DirectoryListing::DirectoryListing(DirectoryListing&&) noexcept = default;
DirectoryListing& DirectoryListing::operator=(DirectoryListing&&) noexcept = default;

DirectoryListing DirectoryListing::read(std::string_view directory) {
  return readHost(hostPath(directory), nullptr);
}

DirectoryListing DirectoryListing::read(const Directory& directory) {
  return readHost(directory.hostPath(), &directory);
}

DirectoryListing DirectoryListing::readHost(std::string hostDirectory, const Directory* held) {
  DirectoryListing listing;
  Index& index = *listing.index_;
  index.hostDirectory = std::move(hostDirectory);
  if (!index.hostDirectory.empty()) {
    const native::EntrySink take = [&index](std::string_view diskName, bool isDirectory,
                                            bool link) {
      return index.take(diskName, isDirectory, link);
    };
    // A directory held open is read through it, not by its path again.
    index.unseenEntries = held != nullptr ? native::readDirectory(*held, take)
                                          : native::readDirectory(index.hostDirectory, take);
  }
  index.makeRoom();
  return listing;
}

const std::string& DirectoryListing::hostDirectory() const {
  return index_->hostDirectory;
}

void DirectoryListing::forEachEntry(SearchMask mask,
                                    const std::function<void(const DirectoryEntry&)>& visit) const {
  native::checkInterrupt();
  index_->forEachShown(mask, visit);
}

void DirectoryListing::forEachUnmarkedEntry(
    SearchMask mask, const std::function<void(const DirectoryEntry&)>& visit) const {
  native::checkInterrupt();
  index_->forEachShown(mask, visit, /*skipMarked=*/true);
}

void DirectoryListing::forEachMatch(std::string_view wildcard, SearchMask mask,
                                    const std::function<void(const DirectoryEntry&)>& visit) const {
  for (const DirectoryEntry& match : matches(wildcard, mask)) visit(match);
}

std::vector<DirectoryEntry> DirectoryListing::matches(std::string_view wildcard,
                                                      SearchMask mask) const {
  native::checkInterrupt();
  // Either build's "*.*" matches every name.
  const bool everything = wildcard == "*.*";
  std::vector<DirectoryEntry> found;
  index_->forEachShown(mask, [&](const DirectoryEntry& entry) {
    if (everything || build::wildcardMatches(wildcard, entry.name)) found.push_back(entry);
  });
  inSearchOrder(found);
  return found;
}

bool DirectoryListing::anyMatch(std::string_view wildcard, SearchMask mask) const {
  native::checkInterrupt();
  std::string exact;
  if (!build::exactName(wildcard, exact)) return !matches(wildcard, mask).empty();
  return index_->firstAdmitted(exact, mask).has_value();
}

std::optional<DirectoryEntry> DirectoryListing::exactMatch(std::string_view name,
                                                           SearchMask mask) const {
  return index_->exactMatch(name, mask);
}

Text DirectoryListing::pathToEntry(const Text& path, const DirectoryEntry& entry) const {
  const std::string_view written = path.view().substr(directoryLength(path));
  if (!equalIgnoringCase(written, entry.name)) return path;
  const std::optional<std::string_view> reached = index_->storedNameReached(written);
  return reached && *reached == entry.diskName ? index_->wholeHostPath(path, entry.diskName) : path;
}

std::string DirectoryListing::hostPathOfEntry(const DirectoryEntry& entry) const {
  return native::joinHost(index_->hostDirectory, entry.diskName);
}

std::optional<std::vector<std::string>> DirectoryListing::storedSpellings(
    std::string_view name) const {
  if (index_->hostDirectory.empty() || index_->unseenEntries) return std::nullopt;
  return index_->spellingsOf(name);
}

Text DirectoryListing::pathToName(const Text& path) const {
  const std::optional<std::string> reached = nameReached(path.view().substr(directoryLength(path)));
  return reached ? index_->wholeHostPath(path, *reached) : path;
}

std::optional<std::string> DirectoryListing::nameReached(std::string_view name) const {
  const std::optional<std::string_view> reached = index_->storedNameReached(name);
  if (!reached) return std::nullopt;
  return std::string(reached->empty() ? name : *reached);
}

std::string_view DirectoryListing::upperName(const DirectoryEntry& entry) const {
  return index_->upperName(entry.place);
}

bool DirectoryListing::markName(const DirectoryEntry& entry) {
  return index_->markName(entry.place);
}

bool DirectoryListing::marked(const DirectoryEntry& entry) const {
  return index_->marked(entry.place);
}

void DirectoryListing::recordCreated(std::string_view diskName) {
  index_->recordCreated(diskName);
}

void DirectoryListing::recordRemoved(std::string_view diskName) {
  index_->recordRemoved(diskName);
}

bool directoryAt(std::string_view path) {
  if (path.empty()) return false;
  const std::vector<DirectoryEntry> found = search(path, SearchMask::filesAndDirectories);
  return !found.empty() && found.front().directory;
}

}  // namespace kavren::host
