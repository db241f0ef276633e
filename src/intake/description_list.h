#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "base/collection.h"
#include "base/position_table.h"
#include "base/text.h"

namespace kavren {

// What one TIC or DSC file said about one file.
struct DescriptionRecord {
  bool used = false;              // set when the described file was found in a file area
  Text sourceName;                // the announcement's own name, at most 12 characters
  Text fileName;                  // the described file, upper case, at most 12 characters: the key
  std::vector<Text> description;  // a line each, as written, none empty: none if it said nothing
  bool sourceNameCut = false;     // the announcement's name did not fit: it deletes nothing
  // The described file lies in an area that could not be handled: the announcement stays for
  // the next run, whatever the clean-up's mode.
  bool kept = false;
};

// Keeps the description's lines that say something.
DescriptionRecord makeDescriptionRecord(std::string_view sourceName, std::string_view fileName,
                                        std::vector<Text> description);

// Records by described file, found through a hash table and walked in byte order of their
// names; the first record for a name stays. A record stays where it is while records are added.
class DescriptionList {
 public:
  using Entry = std::pair<Text, DescriptionRecord>;  // (fileName, record)

  // Walks the entries in byte order of their names.
  class Walk {
   public:
    Walk(const std::deque<Entry>& entries, std::vector<std::uint32_t>::const_iterator at)
        : entries_(&entries), at_(at) {}
    const Entry& operator*() const { return (*entries_)[*at_]; }
    const Entry* operator->() const { return &**this; }
    Walk& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Walk& other) const { return at_ == other.at_; }

   private:
    const std::deque<Entry>* entries_;
    std::vector<std::uint32_t>::const_iterator at_;
  };

  // False when a record for the name was present; the new one is dropped.
  bool insert(DescriptionRecord record);
  DescriptionRecord* find(std::string_view fileName);
  const DescriptionRecord* find(std::string_view fileName) const;
  // Marks the record for the name used, when there is one.
  void markUsed(std::string_view fileName);
  // Marks the record for the name kept, when there is one.
  void markKept(std::string_view fileName);
  std::size_t count() const { return entries_.size(); }
  Walk begin() const;
  Walk end() const;

  // Whether the list holds as many records as the build's collections can: the announcements
  // not read yet are left for the next run.
  bool full() const;
  // Notes an announcement file about to be read (by its path) or left unread. A list that can
  // fill remembers the files it read, so that the clean-up deletes none that it did not read.
  void noteRead(const Text& path);
  void leaveUnread(std::size_t count) { unread_ += count; }
  // The announcement files left unread for the next run.
  std::size_t unread() const { return unread_; }
  // Whether the clean-up of every announcement file may delete the one at the path: any, unless
  // some were left unread; then only the ones read.
  bool deletableByYes(const Text& path) const;

 private:
  std::size_t positionOf(std::string_view fileName, std::uint32_t hash) const;
  const std::vector<std::uint32_t>& order() const;

  std::deque<Entry> entries_;  // in the order inserted
  PositionTable byName_;
  // The entries' positions in byte order of their names, made by the first walk after an insert.
  mutable std::vector<std::uint32_t> order_;
  GatheredTexts read_;
  std::size_t unread_ = 0;
};

}  // namespace kavren
