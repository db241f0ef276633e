#include "intake/cleanup.h"

#include <optional>

#include "intake/directory_walk.h"
#include "platform/platform.h"

namespace kavren {

namespace {

// A failed delete (gone, read-only, in use) is no concern of the clean-up.
void deleteIn(const Text& directory, std::string_view name) {
  if (std::optional<Text> path = pathIn(directory, name)) platform::deleteFile(*path);
}

// Deletes the file `name` in the listed directory, where the listing found it as `match`.
void deleteListed(const Text& directory, const platform::Listing& listing,
                  const platform::Match& match, std::string_view name) {
  if (std::optional<Text> path = pathIn(directory, name)) {
    platform::deleteFile(listing.pathTo(*path, match));
  }
}

// A record whose announcement name did not fit would name another file.
bool deletable(const DescriptionRecord& record) {
  return record.used && !record.sourceNameCut;
}

}  // namespace

void deleteTicFiles(Settings& settings, KillMode mode, const DescriptionList& tics) {
  platform::writeLine("Deleting TIC's");
  settings.ticDir = withSeparator(settings.ticDir);
  if (mode == KillMode::used) {
    for (const auto& [fileName, record] : tics) {
      if (deletable(record)) deleteIn(settings.ticDir, record.sourceName);
    }
  } else if (mode == KillMode::yes) {
    for (const platform::Match& match : filesIn(settings.ticDir, "*.TIC")) {
      deleteIn(settings.ticDir, match.name);
    }
  }
}

// Records do not say where their DSC file lay, so under Used every directory of the tree is
// tried for every used record; the directory's listing answers which of them it holds.
void deleteDscFiles(const Text& directory, KillMode mode, const DescriptionList& dscs) {
  walkTree(directory, [&](const Text& visited, const platform::Listing& listing) {
    platform::writeLine("Deleting DSC's");
    if (mode == KillMode::used) {
      for (const auto& [fileName, record] : dscs) {
        const platform::Match* match =
            deletable(record) ? listing.exactMatch(record.sourceName, platform::SearchMask::files)
                              : nullptr;
        if (match != nullptr) deleteListed(visited, listing, *match, record.sourceName);
      }
    } else if (mode == KillMode::yes) {
      for (const platform::Match& match : listing.matches("*.DSC", platform::SearchMask::files)) {
        deleteIn(visited, match.name);
      }
    }
  });
}

}  // namespace kavren
