#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/position_table.h"
#include "base/text.h"

namespace kavren {

// Items in the order they were appended. kavren-dos stops at its collection limit.
template <class Item>
class Collection {
 public:
  void append(Item item) {
    admitItem(items_.size());
    items_.push_back(std::move(item));
  }
  std::size_t count() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // An index out of range is an internal failure, reported as such.
  const Item& at(std::size_t position) const {
    if (position >= items_.size()) internalFailure(failureBadIndex);
    return items_[position];
  }
  void clear() { items_.clear(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Item> items_;
};

// Values kept in byte order of their keys; the first value inserted for a key stays and a
// later one is discarded. A tree, so that filling it costs n log n however it arrives.
template <class Value>
class SortedCollection {
 public:
  // False when the key was present: the list is unchanged and the value dropped.
  bool insert(const Text& key, Value value) {
    if (items_.find(key) != items_.end()) return false;
    admitItem(items_.size());
    items_.emplace(key, std::move(value));
    return true;
  }
  Value* find(const Text& key) {
    auto found = items_.find(key);
    return found == items_.end() ? nullptr : &found->second;
  }
  const Value* find(const Text& key) const {
    auto found = items_.find(key);
    return found == items_.end() ? nullptr : &found->second;
  }
  std::size_t count() const { return items_.size(); }
  // Walks (key, value) pairs in key order: position 0 first.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::map<Text, Value> items_;
};

// A sorted set of texts without duplicates: area paths.
struct NoValue {};
using SortedTexts = SortedCollection<NoValue>;

// A set of texts gathered first and looked up afterwards, in no order.
class GatheredTexts {
 public:
  void insert(const Text& text) {
    const std::uint32_t hash = PositionTable::hashOf(text);
    if (find(text, hash) != PositionTable::none) return;
    table_.add(hash, texts_.size());
    texts_.push_back(text.str());
  }
  bool contains(std::string_view text) const {
    return !texts_.empty() && find(text, PositionTable::hashOf(text)) != PositionTable::none;
  }

 private:
  std::size_t find(std::string_view text, std::uint32_t hash) const {
    return table_.find(text, hash,
                       [&](std::size_t position) -> std::string_view { return texts_[position]; });
  }

  std::vector<std::string> texts_;
  PositionTable table_;
};

}  // namespace kavren
