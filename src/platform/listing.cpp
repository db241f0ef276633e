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
#include "platform/build.h"
#include "platform/host.h"
#include "platform/platform.h"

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

// The first entry whose upper-cased name is `upper`; `noEntry` when none has it.
std::uint32_t Listing::firstUpper(std::string_view upper) const {
  if (groupsStale_) indexGroups();
  const std::size_t first = upperGroups_.find(upper, PositionTable::hashOf(upper), upperAt());
  return first == PositionTable::none ? noEntry : static_cast<std::uint32_t>(first);
}

void Listing::index() {
  sortEntries(entries_);
  upperNames_.clear();
  upperNames_.reserve(entries_.size() + ownFilesRoom);
  for (const Match& entry : entries_) upperNames_.push_back(upperBytes(entry.name));
  nextSameUpper_.reserve(entries_.size() + ownFilesRoom);
  nextSameUpper_.assign(entries_.size(), noEntry);
  groupsStale_ = true;
}

// Each upper-cased name once, at the first of its entries, which chain on in their order. Built
// at the first lookup after a change, as kavren's own writes come in pairs before the lookups.
void Listing::indexGroups() const {
  groupsStale_ = false;
  upperGroups_.reset(entries_.size());
  // From the last entry back, each one becomes the first of its name, ahead of the later ones.
  for (std::size_t i = entries_.size(); i-- > 0;) {
    const std::string& upper = upperNames_[i];
    const std::uint32_t hash = PositionTable::hashOf(upper);
    const std::size_t later = upperGroups_.set(upper, hash, upperAt(), i);
    nextSameUpper_[i] = later == PositionTable::none ? noEntry : static_cast<std::uint32_t>(later);
  }
}

// Entries of equal returned names (kavren-dos shows foo.zip and FOO.ZIP both as FOO.ZIP) come
// once: the first spelling in byte order, the one that opening the name reaches.
void Listing::forEachMatch(std::string_view wildcard, SearchMask mask,
                           const std::function<void(const Match&)>& visit) const {
  host::checkInterrupt();
  // Either build's "*.*" matches every name.
  const bool everything = wildcard == "*.*";
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Match& entry = entries_[i];
    if (i > 0 && entries_[i - 1].name == entry.name) continue;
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
  return firstAdmitted(*exact, mask) != nullptr;
}

const Match* Listing::exactMatch(std::string_view name, SearchMask mask) const {
  const std::optional<Text> exact = build::exactName(name);
  return exact ? firstAdmitted(*exact, mask) : nullptr;
}

const Match* Listing::firstAdmitted(std::string_view upper, SearchMask mask) const {
  const Text* previous = nullptr;
  for (std::uint32_t at = firstUpper(upper); at != noEntry; at = nextSameUpper_[at]) {
    const Match& entry = entries_[at];
    if ((previous == nullptr || *previous != entry.name) && admitted(entry, mask)) return &entry;
    previous = &entry.name;
  }
  return nullptr;
}

std::optional<std::string_view> Listing::reachedBy(std::string_view written) const {
  // An entry the listing does not hold might be the spelling that resolving the name reaches.
  if (hostDirectory_.empty() || unseenEntries_ || written.starts_with('.')) return std::nullopt;
  const std::string upper = upperBytes(written);
  // The spelling as written, else the first in byte order.
  const std::string* reached = nullptr;
  for (std::uint32_t at = firstUpper(upper); at != noEntry; at = nextSameUpper_[at]) {
    const std::string& stored = entries_[at].diskName;
    if (!equalIgnoringCase(stored, written)) continue;
    if (stored == written) return stored;
    if (reached == nullptr || stored < *reached) reached = &stored;
  }
  return reached == nullptr ? std::string_view() : std::string_view(*reached);
}

// Cut, either path would name another file.
Text Listing::hostPathIfWhole(const Text& path, std::string_view diskName) const {
  const std::string host = host::joinHost(hostDirectory_, diskName);
  if (host::cutName(path).size() != path.size() || host::cutName(host).size() != host.size() ||
      host.size() > Text::limit) {
    return path;
  }
  return Text(host);
}

Text Listing::pathTo(const Text& path, const Match& match) const {
  const std::string_view written = path.view().substr(directoryLength(path));
  if (!equalIgnoringCase(written, match.name)) return path;
  const std::optional<std::string_view> reached = reachedBy(written);
  return reached && *reached == match.diskName ? hostPathIfWhole(path, match.diskName) : path;
}

std::string Listing::hostPathOf(const Match& match) const {
  return host::joinHost(hostDirectory_, match.diskName);
}

Text Listing::pathOf(const Text& path) const {
  const std::string_view written = path.view().substr(directoryLength(path));
  const std::optional<std::string_view> reached = reachedBy(written);
  if (!reached) return path;
  return hostPathIfWhole(path, reached->empty() ? written : *reached);
}

std::size_t Listing::positionOf(const Match& entry) const {
  const std::less<const Match*> before;
  if (before(&entry, entries_.data()) || !before(&entry, entries_.data() + entries_.size())) {
    return entries_.size();
  }
  return static_cast<std::size_t>(&entry - entries_.data());
}

std::string_view Listing::upperName(const Match& entry) const {
  const std::size_t at = positionOf(entry);
  return at < upperNames_.size() ? std::string_view(upperNames_[at]) : std::string_view();
}

bool Listing::markName(const Match& match) {
  const std::size_t at = positionOf(match);
  if (at == entries_.size() || match.marked) return false;
  if (groupsStale_) indexGroups();
  for (auto same = static_cast<std::uint32_t>(at); same != noEntry; same = nextSameUpper_[same]) {
    entries_[same].marked = true;
  }
  anyMarked_ = true;
  return true;
}

void Listing::recordCreated(std::string_view diskName) {
  std::optional<Text> name = build::searchName(diskName);
  if (diskName.starts_with('.') || !name) return;
  Match created{*name, std::string(diskName), false, false};
  for (std::uint32_t same = anyMarked_ ? firstUpper(upperBytes(created.name)) : noEntry;
       same != noEntry && !created.marked; same = nextSameUpper_[same]) {
    created.marked = entries_[same].marked;
  }
  auto position = std::lower_bound(entries_.begin(), entries_.end(), created, inOrder);
  if (position != entries_.end() && position->diskName == created.diskName) return;
  const auto at = static_cast<std::size_t>(position - entries_.begin());
  upperNames_.insert(upperNames_.begin() + static_cast<std::ptrdiff_t>(at),
                     upperBytes(created.name));
  entries_.insert(position, std::move(created));
  nextSameUpper_.insert(nextSameUpper_.begin() + static_cast<std::ptrdiff_t>(at), noEntry);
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

void Listing::recordRemoved(std::string_view diskName) {
  auto removed = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Match& entry) { return entry.diskName == diskName; });
  if (removed == entries_.end()) return;
  const auto at = static_cast<std::size_t>(removed - entries_.begin());
  entries_.erase(removed);
  upperNames_.erase(upperNames_.begin() + static_cast<std::ptrdiff_t>(at));
  nextSameUpper_.erase(nextSameUpper_.begin() + static_cast<std::ptrdiff_t>(at));
  groupsStale_ = true;
}

}  // namespace kavren::platform
