#pragma once

// Directory search: the visible entries of a directory, read once and searched by wildcard or
// looked up by name without regard to letter case.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "host/directory.h"

namespace kavren::host {

enum class SearchMask { files, filesAndDirectories };

// One entry as a directory search returns it, a view of its listing's storage: valid while the
// listing lives. Hidden entries (a leading point) and system entries (neither a regular file nor
// a directory, dangling links included) never appear.
struct DirectoryEntry {
  std::string_view name;      // as the search returns it (kavren-dos: the 8.3 name, upper case)
  std::string_view diskName;  // the entry's name as stored
  bool directory = false;
  bool throughLink = false;  // the entry is a symbolic link (to a file or a directory)
  std::uint32_t place = 0;   // where its listing keeps it
};

// The visible entries of one directory, read once, kept in the order the system gives them.
// Answers any number of searches in that directory without reading it again.
class DirectoryListing {
 public:
  // An unreadable or missing directory gives an empty listing.
  static DirectoryListing read(std::string_view directory);
  static DirectoryListing read(const Directory& directory);

  DirectoryListing();
  ~DirectoryListing();
  DirectoryListing(DirectoryListing&&) noexcept;
  DirectoryListing& operator=(DirectoryListing&&) noexcept;

  // Every entry whose name matches the wildcard mask (last component only) under the search
  // mask, in byte order.
  std::vector<DirectoryEntry> matches(std::string_view wildcard, SearchMask mask) const;
  // The same matches, handed to `visit` one by one; the listing must not change meanwhile.
  void forEachMatch(std::string_view wildcard, SearchMask mask,
                    const std::function<void(const DirectoryEntry&)>& visit) const;
  // The entries matches("*.*", mask) returns, in no particular order: for a walk that puts only
  // some of them in order (inSearchOrder). The listing must not change meanwhile.
  void forEachEntry(SearchMask mask, const std::function<void(const DirectoryEntry&)>& visit) const;
  // The same for the entries that markName() did not mark.
  void forEachUnmarkedEntry(SearchMask mask,
                            const std::function<void(const DirectoryEntry&)>& visit) const;
  // Puts some of this listing's entries in the order matches() returns them.
  static void inSearchOrder(std::vector<DirectoryEntry>& entries);
  // Whether matches() would return anything; an exact name costs a lookup, not a walk.
  bool anyMatch(std::string_view wildcard, SearchMask mask) const;
  // The entry matches() would return first for a name without wildcards; none when none.
  std::optional<DirectoryEntry> exactMatch(std::string_view name, SearchMask mask) const;
  // The name of one of this listing's entries upper-cased, as its lookups compare it.
  std::string_view upperName(const DirectoryEntry& entry) const;

  // Marks the entry, one of this listing's, and the spellings of its name ignoring case that
  // follow it, the ones a search can show after it; false when it was marked already. A file
  // recorded later under a marked name is marked too.
  bool markName(const DirectoryEntry& entry);
  // Whether markName() marked the entry, one of this listing's.
  bool marked(const DirectoryEntry& entry) const;

  // Records a file that kavren itself created or removed in this directory since the read. The
  // matches taken before stay valid.
  void recordCreated(std::string_view diskName);
  void recordRemoved(std::string_view diskName);

  // The directory as the host spells it ("" when it could not be resolved).
  const std::string& hostDirectory() const;

  // The path to open an existing entry by: `path` (this directory joined with a name equal to
  // the entry's ignoring case), or the entry's host path where that reaches the same file
  // without `path` being looked for letter case again.
  Text pathToEntry(const Text& path, const DirectoryEntry& entry) const;
  // The path to open or create a name by (`path` is this directory joined with it): the host
  // path that resolving `path` reaches, whether the name exists or not, when the listing can
  // tell; else `path`.
  Text pathToName(const Text& path) const;
  // The name as stored that resolving `name` in this directory reaches, or `name` itself where
  // none does; nothing when the listing cannot tell.
  std::optional<std::string> nameReached(std::string_view name) const;
  // The entry's host path, always host-spelled, for a command that is to read the file.
  std::string hostPathOfEntry(const DirectoryEntry& entry) const;
  // The names as stored of the entries equal to `name` ignoring case; nothing when the listing
  // cannot tell (no directory read, or entries that no search shows).
  std::optional<std::vector<std::string>> storedSpellings(std::string_view name) const;

 private:
  // The listing of the directory at the host path ("" when it could not be resolved), read
  // through `held` where the directory is held open.
  static DirectoryListing readHost(std::string hostDirectory, const Directory* held);

  class Index;  // the entries and their lookups, in listing.cpp
  std::unique_ptr<Index> index_;
};

// A directory search for `pattern` (directory + wildcard): every match, in byte order, valid
// until the next search. A directory that cannot be read yields none.
std::vector<DirectoryEntry> search(std::string_view pattern, SearchMask mask);

// Whether the first entry a search for the path finds is a directory.
bool directoryAt(std::string_view path);

}  // namespace kavren::host
