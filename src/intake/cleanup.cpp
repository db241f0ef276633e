#include "intake/cleanup.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "base/position_table.h"
#include "base/shortfalls.h"
#include "host/directory_files.h"
#include "host/directory_listing.h"
#include "host/paths.h"
#include "host/runtime.h"
#include "intake/directory_walk.h"

namespace kavren {

namespace {

// A file that is gone already is no concern of the clean-up; one it cannot delete (read-only,
// a directory the user may not write) stays, and the run says so.
void noteFailed(const Done& deleted, const Text& path, Shortfalls& shortfalls) {
  if (deleted || deleted.failure().error == ENOENT) return;
  shortfalls.add(
      host::cannotBeLine(host::shownPath(path.view()), "deleted", deleted.failure().error));
}

// Deletes the file `name` of the listed directory, where the listing found it as `match`. Under
// Yes the list that the files were scanned into is given: a file it left unread for the next run
// stays.
void deleteListed(const Text& directory, const host::DirectoryFiles& listed,
                  const host::DirectoryEntry& match, std::string_view name, Shortfalls& shortfalls,
                  const DescriptionList* scannedForYes = nullptr) {
  const std::optional<Text> path = joinWholePath(directory, name);
  if (!path || (scannedForYes != nullptr && !scannedForYes->deletableByYes(*path))) return;
  noteFailed(listed.deleteEntry(*path, match), *path, shortfalls);
}

// A record whose announcement name did not fit would name another file.
bool deletable(const DescriptionRecord& record) {
  return record.used && !record.sourceNameCut;
}

}  // namespace

void deleteTicFiles(const Text& ticDir, KillMode mode, const DescriptionList& tics,
                    Shortfalls& shortfalls) {
  host::writeLine("Deleting TIC's");
  if (mode == KillMode::no) return;
  const Text directory = directoryPrefix(ticDir);
  if (mode == KillMode::used) {
    const host::DirectoryFiles listed(directory);
    for (const auto& [fileName, record] : tics) {
      if (!deletable(record)) continue;
      if (std::optional<Text> path = joinWholePath(directory, record.sourceName)) {
        noteFailed(listed.deleteName(*path), *path, shortfalls);
      }
    }
  } else {
    const host::DirectoryListing listing = host::DirectoryListing::read(directory);
    const host::DirectoryFiles listed(listing);
    for (const host::DirectoryEntry& match : listing.matches("*.TIC", host::SearchMask::files)) {
      deleteListed(directory, listed, match, match.name, shortfalls, &tics);
    }
  }
}

// The used records by their upper-cased announcement name, each name's records in list order:
// a directory's listing is then asked only about the names it holds, not about every record.
class UsedNames {
 public:
  struct Named {
    std::string upper;
    std::vector<const DescriptionRecord*> records;
    std::size_t visit = 0;  // the directory that handled these records last
  };

  UsedNames() = default;
  explicit UsedNames(const DescriptionList& list) {
    for (const auto& [fileName, record] : list) {
      if (!deletable(record)) continue;
      std::string upper = upperCase(record.sourceName).str();
      const std::uint32_t hash = PositionTable::hashOf(upper);
      std::size_t at = positionOf(upper, hash);
      if (at == PositionTable::none) {
        at = names_.size();
        table_.add(hash, at);
        names_.push_back({std::move(upper), {}, 0});
      }
      names_[at].records.push_back(&record);
    }
  }

  // The records of the upper-cased name; null when no used record has it.
  Named* find(std::string_view upper) {
    const std::size_t at = positionOf(upper, PositionTable::hashOf(upper));
    return at == PositionTable::none ? nullptr : &names_[at];
  }

 private:
  std::size_t positionOf(std::string_view upper, std::uint32_t hash) const {
    return table_.find(upper, hash,
                       [&](std::size_t at) -> std::string_view { return names_[at].upper; });
  }

  std::vector<Named> names_;
  PositionTable table_;
};

// Records do not say where their DSC file lay, so under Used every directory of the tree is
// tried for every used record whose name it holds.
void deleteDscFiles(const Text& directory, KillMode mode, const DescriptionList& dscs,
                    Shortfalls& shortfalls) {
  UsedNames used = mode == KillMode::used ? UsedNames(dscs) : UsedNames();
  std::size_t visits = 0;
  walkTree(directory, [&](const Text& visited, const host::DirectoryListing& listing) {
    host::writeLine("Deleting DSC's");
    ++visits;
    const host::DirectoryFiles listed(listing);
    if (mode == KillMode::used) {
      listing.forEachMatch("*.*", host::SearchMask::files, [&](const host::DirectoryEntry& file) {
        UsedNames::Named* named = used.find(listing.upperName(file));
        // Spellings that differ in letter case share their records, which go once.
        if (named == nullptr || named->visit == visits) return;
        named->visit = visits;
        for (const DescriptionRecord* record : named->records) {
          const std::optional<host::DirectoryEntry> match =
              listing.exactMatch(record->sourceName, host::SearchMask::files);
          if (match) deleteListed(visited, listed, *match, record->sourceName, shortfalls);
        }
      });
    } else if (mode == KillMode::yes) {
      for (const host::DirectoryEntry& match : listing.matches("*.DSC", host::SearchMask::files)) {
        deleteListed(visited, listed, match, match.name, shortfalls, &dscs);
      }
    }
  });
}

}  // namespace kavren
