/*
 * Keeps description records in the order they were inserted, finds them by file name through a
 * hash table of positions, and walks them sorted by name. The sorted order is a separate list of
 * positions, built on the first walk after an insertion, so the entries never move and the table's
 * positions stay valid. The list also tracks which announcement files were read or left unread,
 * which decides what the clean-up may delete under Yes.
 */
#include "intake/description_list.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

#include "base/failure.h"

namespace kavren {

DescriptionRecord makeDescriptionRecord(std::string_view sourceName, std::string_view fileName,
                                        std::vector<Text> description) {
  DescriptionRecord record;
  record.sourceName = cut(sourceName, 12);
  record.fileName = cut(fileName, 12);
  std::erase_if(description, [](const Text& line) { return line.empty(); });
  record.description = std::move(description);
  // LONGNAME1.TIC has 13 characters, so its stored name is cut and the flag set; the clean-up then
  // leaves that file alone under Used.
  record.sourceNameCut = sourceName.size() > 12;
  return record;
}

// The first record of a name wins; a later one is refused with false and changes nothing.
bool DescriptionList::insert(DescriptionRecord record) {
  const std::uint32_t hash = PositionTable::hashOf(record.fileName);
  if (positionOf(record.fileName, hash) != PositionTable::none) return false;
  admitItem(entries_.size());
  // The size before the entry is appended is the position it will get, so this must come before
  // emplace_back.
  byName_.add(hash, entries_.size());
  Text key = record.fileName;
  entries_.emplace_back(std::move(key), std::move(record));
  // An insertion drops the sorted order, so none may happen during a walk, whose iterators point
  // into it.
  order_.clear();
  return true;
}

std::size_t DescriptionList::positionOf(std::string_view fileName, std::uint32_t hash) const {
  return byName_.find(fileName, hash,
                      [&](std::size_t at) -> std::string_view { return entries_[at].first; });
}

DescriptionRecord* DescriptionList::find(std::string_view fileName) {
  const std::size_t at = positionOf(fileName, PositionTable::hashOf(fileName));
  return at == PositionTable::none ? nullptr : &entries_[at].second;
}

const DescriptionRecord* DescriptionList::find(std::string_view fileName) const {
  const std::size_t at = positionOf(fileName, PositionTable::hashOf(fileName));
  return at == PositionTable::none ? nullptr : &entries_[at].second;
}

// Called for every file of every area: most runs have no records to look in.
void DescriptionList::markUsed(std::string_view fileName) {
  if (count() == 0) return;
  if (DescriptionRecord* record = find(fileName)) record->used = true;
}

void DescriptionList::markKept(std::string_view fileName) {
  if (count() == 0) return;
  if (DescriptionRecord* record = find(fileName)) record->kept = true;
}

const std::vector<std::uint32_t>& DescriptionList::order() const {
  // Equal sizes mean that the order is current, so end() reuses what begin() sorted. Entries
  // inserted as B, A, C give the positions 1, 0, 2.
  if (order_.size() == entries_.size()) return order_;
  order_.resize(entries_.size());
  std::iota(order_.begin(), order_.end(), 0);
  std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return entries_[a].first < entries_[b].first;
  });
  return order_;
}

DescriptionList::Walk DescriptionList::begin() const {
  return {entries_, order().begin()};
}

DescriptionList::Walk DescriptionList::end() const {
  return {entries_, order().end()};
}

bool DescriptionList::full() const {
  return count() >= collectionLimit();
}

void DescriptionList::noteRead(const Text& path) {
  // Without a limit the list never fills and readAnnouncements leaves nothing unread, so the paths
  // need not be remembered.
  if (collectionLimit() != std::numeric_limits<std::size_t>::max()) read_.insert(path);
}

bool DescriptionList::deletableByYes(const Text& path) const {
  return unread_ == 0 || read_.contains(path);
}

}  // namespace kavren
