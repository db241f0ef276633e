#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "base/collection.h"
#include "base/text.h"
#include "host/directory_listing.h"

namespace kavren {

// The names an area's list holds of files that exist. A name found as it stands is kept as the
// entry of the area's listing that it reached, and names every spelling of it there, also one
// kavren records later; the others (wildcards, paths, names kavren-dos finds only in their 8.3
// form) are kept as texts. kavren-dos's collection limit counts the distinct names of both.
class ListedNames {
 public:
  explicit ListedNames(const host::DirectoryListing& listing) : listing_(listing) {}

  // Takes a listed name whose file exists; `found` is the entry that looking the name up as it
  // stands reached, none for a wildcard or a path. False, the name not taken, when it would be
  // one distinct name more than the build's collections hold.
  bool add(std::string_view name, const std::optional<host::DirectoryEntry>& found);
  // Whether the list names the listing's entry `file`, whose returned name upper-cased is `upper`.
  bool contains(const host::DirectoryEntry& file, std::string_view upper) const;

 private:
  // Counts one distinct name more; false when the collections are full.
  bool admitted();
  bool reached(const host::DirectoryEntry& entry) const {
    return entry.number < reached_.size() && reached_[entry.number];
  }

  const host::DirectoryListing& listing_;
  std::vector<bool> reached_;  // by the entries' numbers
  GatheredTexts others_;
  std::size_t count_ = 0;
};

}  // namespace kavren
