#include "filesbbs/listed_names.h"

namespace kavren {

void ListedNames::add(std::string_view name, const std::optional<host::DirectoryEntry>& found) {
  if (found && equalIgnoringCase(found->name, name)) {
    // Counted once: a name marked before is not marked again.
    if (listing_.markName(*found)) admitItem(count_++);
    return;
  }
  const Text upper = upperCase(name);
  if (!others_.contains(upper)) {
    admitItem(count_++);
    others_.insert(upper);
  }
}

}  // namespace kavren
