#include "filesbbs/listed_names.h"

#include <algorithm>

#include "base/failure.h"

namespace kavren {

bool ListedNames::add(std::string_view name, const std::optional<host::DirectoryEntry>& found) {
  // The entry's upper-cased name, which the lookup has just read, in place of its name.
  if (found && equalIgnoringCase(listing_.upperName(*found), name)) {
    // Counted once: every name that finds the entry is the same name ignoring case.
    if (reached(*found)) return true;
    if (!admitted()) return false;
    if (found->number >= reached_.size()) reached_.resize(found->number + 1);
    reached_[found->number] = true;
    return true;
  }
  const Text upper = upperCase(name);
  if (others_.contains(upper)) return true;
  if (!admitted()) return false;
  others_.insert(upper);
  return true;
}

bool ListedNames::admitted() {
  if (count_ >= collectionLimit()) return false;
  ++count_;
  return true;
}

bool ListedNames::contains(const host::DirectoryEntry& file, std::string_view upper) const {
  if (reached(file) || others_.contains(upper)) return true;
  return std::ranges::any_of(listing_.otherSpellings(file),
                             [&](const host::DirectoryEntry& other) { return reached(other); });
}

}  // namespace kavren
