#include "intake/cleanup.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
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

// Whether the file went. One that is gone already is no concern of the clean-up; one it cannot
// delete (read-only, a directory the user may not write) stays, and the run says so.
bool noteFailed(const Done& deleted, const Text& path, Shortfalls& shortfalls) {
  if (deleted) return true;
  if (deleted.failure().error != ENOENT) {
    shortfalls.add(
        host::cannotBeLine(host::shownPath(path.view()), "deleted", deleted.failure().error));
  }
  return false;
}

// Deletes the file `name` of the listed directory, where the listing found it as `match`. Under
// Yes the list that the files were scanned into is given: a file it left unread for the next run
// stays. Whether it was deleted.
bool deleteListed(const Text& directory, const host::DirectoryFiles& listed,
                  const host::DirectoryEntry& match, std::string_view name, Shortfalls& shortfalls,
                  const DescriptionList* scannedForYes = nullptr) {
  const std::optional<Text> path = joinWholePath(directory, name);
  if (!path || (scannedForYes != nullptr && !scannedForYes->deletableByYes(*path))) return false;
  return noteFailed(listed.deleteEntry(*path, match), *path, shortfalls);
}

// A record whose announcement name did not fit would name another file.
bool deletable(const DescriptionRecord& record) {
  return record.used && !record.kept && !record.sourceNameCut;
}

// The upper-cased announcement names of the kept records, which stay under Yes too.
std::set<std::string> keptSources(const DescriptionList& list) {
  std::set<std::string> names;
  for (const auto& [fileName, record] : list) {
    if (record.kept) names.insert(upperCase(record.sourceName).str());
  }
  return names;
}

// Under Yes, every announcement file of the directory but the kept ones; how many went.
std::size_t deleteAllBut(const Text& directory, const host::DirectoryListing& listing,
                         std::string_view pattern, const DescriptionList& scanned,
                         const std::set<std::string>& kept, Shortfalls& shortfalls) {
  const host::DirectoryFiles listed(listing);
  std::size_t deleted = 0;
  for (const host::DirectoryEntry& match : listing.matches(pattern, host::SearchMask::files)) {
    if (!kept.contains(std::string(listing.upperName(match))) &&
        deleteListed(directory, listed, match, match.name, shortfalls, &scanned)) {
      ++deleted;
    }
  }
  return deleted;
}

}  // namespace

std::size_t deleteTicFiles(const Text& ticDir, KillMode mode, const DescriptionList& tics,
                           Shortfalls& shortfalls) {
  host::writeLine("Deleting TIC's");
  if (mode == KillMode::no) return 0;
  const Text directory = directoryPrefix(ticDir);
  if (mode == KillMode::yes) {
    return deleteAllBut(directory, host::DirectoryListing::read(directory), "*.TIC", tics,
                        keptSources(tics), shortfalls);
  }
  const host::DirectoryFiles listed(directory);
  std::size_t deleted = 0;
  for (const auto& [fileName, record] : tics) {
    if (!deletable(record)) continue;
    const std::optional<Text> path = joinWholePath(directory, record.sourceName);
    if (path && noteFailed(listed.deleteName(*path), *path, shortfalls)) ++deleted;
  }
  return deleted;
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
std::size_t deleteDscFiles(const Text& directory, KillMode mode, const DescriptionList& dscs,
                           Shortfalls& shortfalls) {
  UsedNames used = mode == KillMode::used ? UsedNames(dscs) : UsedNames();
  const std::set<std::string> kept =
      mode == KillMode::yes ? keptSources(dscs) : std::set<std::string>();
  std::size_t visits = 0;
  std::size_t deleted = 0;
  walkTree(directory, [&](const Text& visited, const host::DirectoryListing& listing) {
    host::writeLine("Deleting DSC's");
    ++visits;
    if (mode == KillMode::used) {
      const host::DirectoryFiles listed(listing);
      listing.forEachMatch("*.*", host::SearchMask::files, [&](const host::DirectoryEntry& file) {
        UsedNames::Named* named = used.find(listing.upperName(file));
        // Spellings that differ in letter case share their records, which go once.
        if (named == nullptr || named->visit == visits) return;
        named->visit = visits;
        for (const DescriptionRecord* record : named->records) {
          const std::optional<host::DirectoryEntry> match =
              listing.exactMatch(record->sourceName, host::SearchMask::files);
          if (match && deleteListed(visited, listed, *match, record->sourceName, shortfalls)) {
            ++deleted;
          }
        }
      });
    } else if (mode == KillMode::yes) {
      deleted += deleteAllBut(visited, listing, "*.DSC", dscs, kept, shortfalls);
    }
  });
  return deleted;
}

}  // namespace kavren
