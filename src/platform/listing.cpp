// The entries of a directory as the searches see them, read once by the host's Listing::read:
// matching, lookups ignoring case, and the program's own writes recorded in place.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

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

// Sorts positions rather than the entries themselves: an entry is two strings to move.
void sortEntries(std::vector<Match>& entries) {
  std::vector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return inOrder(entries[a], entries[b]); });
  std::vector<Match> sorted;
  sorted.reserve(entries.size());
  for (std::uint32_t position : order) sorted.push_back(std::move(entries[position]));
  entries = std::move(sorted);
}
}  // namespace

// Ignoring case, then in the entries' own order: what a stable sort by upper-cased name gives.
bool Listing::inUpperOrder(std::size_t a, std::size_t b) const {
  const int order = upperNames_[a].compare(upperNames_[b]);
  return order != 0 ? order < 0 : a < b;
}

// The first position in byUpperName_ whose entry's upper-cased name is not below `upper`.
std::vector<std::size_t>::const_iterator Listing::firstUpper(std::string_view upper) const {
  return std::lower_bound(
      byUpperName_.begin(), byUpperName_.end(), upper,
      [&](std::size_t entry, std::string_view key) { return upperNames_[entry] < key; });
}

void Listing::index() {
  sortEntries(entries_);
  upperNames_.clear();
  upperNames_.reserve(entries_.size());
  for (const Match& entry : entries_) upperNames_.push_back(upperBytes(entry.name));
  byUpperName_.resize(entries_.size());
  std::iota(byUpperName_.begin(), byUpperName_.end(), std::size_t{0});
  // Names of one letter case are in that order already.
  auto upperOrder = [&](std::size_t a, std::size_t b) { return inUpperOrder(a, b); };
  if (!std::is_sorted(byUpperName_.begin(), byUpperName_.end(), upperOrder)) {
    std::sort(byUpperName_.begin(), byUpperName_.end(), upperOrder);
  }
}

// Entries of equal returned names (kavren-dos shows foo.zip and FOO.ZIP both as FOO.ZIP) come
// once: the first spelling in byte order, the one that opening the name reaches.
std::vector<Match> Listing::matches(std::string_view wildcard, SearchMask mask) const {
  host::checkInterrupt();
  std::vector<Match> found;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Match& entry = entries_[i];
    if (i > 0 && entries_[i - 1].name == entry.name) continue;
    if (admitted(entry, mask) && build::wildcardMatches(wildcard, entry.name)) {
      found.push_back(entry);
    }
  }
  return found;
}

bool Listing::anyMatch(std::string_view wildcard, SearchMask mask) const {
  host::checkInterrupt();
  if (!build::exactName(wildcard)) return !matches(wildcard, mask).empty();
  return exactMatch(wildcard, mask) != nullptr;
}

const Match* Listing::exactMatch(std::string_view name, SearchMask mask) const {
  std::optional<Text> exact = build::exactName(name);
  if (!exact) return nullptr;
  const std::string upper = upperBytes(*exact);
  const Text* previous = nullptr;
  for (auto position = firstUpper(upper); position != byUpperName_.end(); ++position) {
    const Match& entry = entries_[*position];
    if (upperNames_[*position] != upper) return nullptr;
    if ((previous == nullptr || *previous != entry.name) && admitted(entry, mask)) return &entry;
    previous = &entry.name;
  }
  return nullptr;
}

Text Listing::pathTo(const Text& path, const Match& match) const {
  const std::string host = host::joinHost(hostDirectory_, match.diskName);
  const std::string_view written = path.view().substr(host::directoryLength(path));
  // Cut, either path would name another file; an entry the listing does not hold might be the
  // spelling that resolving the name reaches.
  if (hostDirectory_.empty() || unseenEntries_ || host::cutName(path).size() != path.size() ||
      host::cutName(host).size() != host.size() || host.size() > Text::limit ||
      !equalIgnoringCase(written, match.name)) {
    return path;
  }
  const std::string upper = upperBytes(written);
  // What resolving the name reaches: the spelling as written, else the first in byte order.
  const std::string* reached = nullptr;
  for (auto position = firstUpper(upper); position != byUpperName_.end(); ++position) {
    if (upperNames_[*position] != upper) break;
    const std::string& stored = entries_[*position].diskName;
    if (!equalIgnoringCase(stored, written)) continue;
    if (stored == written) {
      reached = &stored;
      break;
    }
    if (reached == nullptr || stored < *reached) reached = &stored;
  }
  return reached != nullptr && *reached == match.diskName ? Text(host) : path;
}

std::string Listing::hostPathOf(const Match& match) const {
  return host::joinHost(hostDirectory_, match.diskName);
}

void Listing::recordCreated(std::string_view diskName) {
  std::optional<Text> name = build::searchName(diskName);
  if (diskName.starts_with('.') || !name) return;
  Match created{*name, std::string(diskName), false, false};
  auto position = std::lower_bound(entries_.begin(), entries_.end(), created, inOrder);
  if (position != entries_.end() && position->diskName == created.diskName) return;
  const auto at = static_cast<std::size_t>(position - entries_.begin());
  upperNames_.insert(upperNames_.begin() + static_cast<std::ptrdiff_t>(at),
                     upperBytes(created.name));
  entries_.insert(position, std::move(created));
  for (std::size_t& entry : byUpperName_) entry += entry >= at ? 1 : 0;
  byUpperName_.insert(
      std::lower_bound(byUpperName_.begin(), byUpperName_.end(), at,
                       [&](std::size_t a, std::size_t b) { return inUpperOrder(a, b); }),
      at);
}

void Listing::recordRemoved(std::string_view diskName) {
  auto removed = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Match& entry) { return entry.diskName == diskName; });
  if (removed == entries_.end()) return;
  const auto at = static_cast<std::size_t>(removed - entries_.begin());
  entries_.erase(removed);
  upperNames_.erase(upperNames_.begin() + static_cast<std::ptrdiff_t>(at));
  std::erase(byUpperName_, at);
  for (std::size_t& entry : byUpperName_) entry -= entry > at ? 1 : 0;
}

}  // namespace kavren::platform
