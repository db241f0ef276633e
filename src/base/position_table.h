#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace kavren {

// An open-addressing table from texts to positions in storage that the caller keeps: a slot is
// a hash and a position, 8 bytes, so that a lookup touches one slot and one text, not a chain
// of nodes or a binary search's dozen texts.
class PositionTable {
 public:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  // FNV-1a, a byte at a time.
  static std::uint32_t hashOf(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
  }

  // Empties the table and makes room for `count` positions without growing.
  void reset(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    slots_.assign(capacity, Slot{});
    used_ = 0;
  }

  // The position of a text equal to `text` (whose hash is `hash`); `textAt` gives the caller's
  // text at a position.
  template <class TextAt>
  std::size_t find(std::string_view text, std::uint32_t hash, TextAt textAt) const {
    if (slots_.empty()) return none;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const Slot& probe = slots_[slot];
      if (probe.position == 0) return none;
      if (probe.hash == hash && textAt(probe.position - 1) == text) return probe.position - 1;
    }
  }

  // Adds a position for a text the table does not hold yet.
  void add(std::uint32_t hash, std::size_t position) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    place(Slot{hash, static_cast<std::uint32_t>(position + 1)});
    ++used_;
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = 0;  // one more than the caller's position; 0 is an empty slot
  };

  void place(Slot added) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = added.hash & mask;
    while (slots_[slot].position != 0) slot = (slot + 1) & mask;
    slots_[slot] = added;
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
    for (const Slot& slot : old) {
      if (slot.position != 0) place(slot);
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace kavren
