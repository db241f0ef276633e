#include "intake/description_list.h"

#include <algorithm>
#include <limits>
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
  record.sourceNameCut = sourceName.size() > 12;
  return record;
}

bool DescriptionList::insert(DescriptionRecord record) {
  const std::uint32_t hash = PositionTable::hashOf(record.fileName);
  if (positionOf(record.fileName, hash) != PositionTable::none) return false;
  admitItem(entries_.size());
  byName_.add(hash, entries_.size());
  Text key = record.fileName;
  entries_.emplace_back(std::move(key), std::move(record));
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

// Sorted by the names' first eight bytes as one number; only names that share them are compared
// in their entries.
const std::vector<std::uint32_t>& DescriptionList::order() const {
  if (order_.size() == entries_.size()) return order_;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
  keyed.reserve(entries_.size());
  for (std::uint32_t at = 0; at < entries_.size(); ++at) {
    keyed.emplace_back(words::orderKey(entries_[at].first), at);
  }
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first
                              : entries_[a.second].first < entries_[b.second].first;
  });
  order_.clear();
  for (const auto& [key, at] : keyed) order_.push_back(at);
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
  if (collectionLimit() != std::numeric_limits<std::size_t>::max()) read_.insert(path);
}

bool DescriptionList::deletableByYes(const Text& path) const {
  return unread_ == 0 || read_.contains(path);
}

}  // namespace kavren
