/*
 * Keeps each listed name once, as a mark on its found file or in a set.
 */
#include "area/listed_names.h"

namespace kavren {

void ListedNames::add(const Text& upper, const platform::Match* found) {
  if (found != nullptr && equalIgnoringCase(found->name, upper)) {
    if (found->marked) return;
    // One count covers marks and `others_` together, so repeats must return before it.
    platform::admitItem(count_++);
    listing_.markName(*found);
  } else if (!others_.contains(upper)) {
    platform::admitItem(count_++);
    others_.insert(upper);
  }
}

}  // namespace kavren
