#pragma once

#include <cstddef>
#include <optional>

#include "base/collection.h"
#include "base/text.h"
#include "host/directory_listing.h"

namespace kavren {

// The names an area's list holds of files that exist. A name found as it stands marks its
// entries in the area's listing, so that the walk for new files asks the entry; the others
// (wildcards, paths, names kavren-dos finds only in their 8.3 form) are kept as texts.
// kavren-dos's collection limit counts the distinct names of both.
class ListedNames {
 public:
  explicit ListedNames(host::DirectoryListing& listing) : listing_(listing) {}

  // Takes a listed name whose file exists; `found` is the entry that looking the name up as it
  // stands reached, none for a wildcard or a path.
  void add(std::string_view name, const std::optional<host::DirectoryEntry>& found);
  // Whether the list names the listing's entry `file`, whose returned name upper-cased is `upper`.
  bool contains(const host::DirectoryEntry& file, std::string_view upper) const {
    return listing_.marked(file) || others_.contains(upper);
  }

 private:
  host::DirectoryListing& listing_;
  GatheredTexts others_;
  std::size_t count_ = 0;
};

}  // namespace kavren
