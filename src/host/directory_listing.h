#pragma once

// Directory search: the visible entries of a directory, read once and searched by wildcard or
// looked up by name without regard to letter case.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/position_table.h"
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
  std::size_t number = 0;    // its listing's count of entries before it: for records beside it
};

// The visible entries of one directory, read once, kept in the order the system gives them.
// Answers any number of searches in that directory without reading it again.
class DirectoryListing {
 public:
  // An unreadable or missing directory gives an empty listing.
  static DirectoryListing read(std::string_view directory);
  static DirectoryListing read(const Directory& directory);

  DirectoryListing() = default;
  // Moved, its entries stay in place, and so do the views of them; a copy's index would view the
  // original's.
  DirectoryListing(DirectoryListing&&) = default;
  DirectoryListing& operator=(DirectoryListing&&) = default;
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // Every entry whose name matches the wildcard mask (last component only) under the search
  // mask, in byte order.
  std::vector<DirectoryEntry> matches(std::string_view wildcard, SearchMask mask) const;
  // The same matches, handed to `visit` one by one.
  void forEachMatch(std::string_view wildcard, SearchMask mask,
                    const std::function<void(const DirectoryEntry&)>& visit) const;
  // The entries matches("*.*", mask) returns, in no particular order: for a walk that puts only
  // some of them in order (inSearchOrder). The listing must not change meanwhile.
  void forEachEntry(SearchMask mask, const std::function<void(const DirectoryEntry&)>& visit) const;
  // Puts some of a listing's entries in the order matches() returns them.
  static void inSearchOrder(std::vector<DirectoryEntry>& entries);
  // Whether matches() would return anything.
  bool anyMatch(std::string_view wildcard, SearchMask mask) const;
  // The entry matches() would return first for a name without wildcards; none when none.
  std::optional<DirectoryEntry> exactMatch(std::string_view name, SearchMask mask) const;
  // The other entries whose names equal the entry's ignoring case, kavren's own included; mostly
  // none.
  std::vector<DirectoryEntry> otherSpellings(const DirectoryEntry& entry) const;
  // How many of the entries are no directories.
  std::size_t fileCount() const;
  // The name of one of this listing's entries upper-cased, as its lookups compare it; valid until
  // the listing changes.
  std::string_view upperName(const DirectoryEntry& entry) const;

  // Records a file that kavren itself created or removed in this directory since the read. The
  // entries taken before stay valid.
  void recordCreated(std::string_view diskName);
  void recordRemoved(std::string_view diskName);

  // The directory as the host spells it ("" when it could not be resolved).
  const std::string& hostDirectory() const { return hostDirectory_; }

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
  // Name bytes kept in blocks that never move: the views of them stay valid as names are added.
  class NameStore {
   public:
    std::string_view keep(std::string_view name);

   private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;  // of the last block
  };

  struct Entry {
    std::string upper;  // `name` upper-cased, beside the rest that a lookup reads
    std::string_view diskName;
    std::string_view name;  // as a search returns it
    // The next entry of the same upper-cased name, in the order they came; `none` for none.
    std::size_t nextAlike = PositionTable::none;
    bool directory = false;
    bool throughLink = false;
    bool removed = false;  // by kavren, since the read
    // Another entry has the same upper-cased name: a search may show only one of the two.
    bool spelledAlike = false;
  };

  // The listing of the directory at the host path ("" when it could not be resolved), read
  // through `held` where the directory is held open.
  static DirectoryListing readHost(std::string hostDirectory, const Directory* held);
  // Adds an entry the host read or kavren created; false when the build cannot see its name.
  bool add(std::string_view diskName, bool directory, bool throughLink);
  // Enters the entry in the table of upper-cased names.
  void index(std::size_t number);
  DirectoryEntry entryAt(std::size_t number) const;
  // The first entry of the upper-cased name, removed or not; `none` for none.
  std::size_t firstAlike(std::string_view upper) const;
  // The entry stored as `diskName`, removed or not; `none` for none.
  std::size_t entryStoredAs(std::string_view diskName) const;
  // The entries of the upper-cased name that kavren did not remove, in search order.
  std::vector<std::size_t> spellings(std::string_view upper) const;
  // Whether a search shows the entry: one of equal names (kavren-dos shows foo.zip and FOO.ZIP
  // both as FOO.ZIP) shows only as the first spelling in byte order.
  bool shown(std::size_t number, SearchMask mask) const;
  std::optional<DirectoryEntry> firstShown(std::string_view upper, SearchMask mask) const;
  // The name as stored that resolving `written` here reaches ("" for none); nothing when the
  // listing cannot tell.
  std::optional<std::string_view> storedNameReached(std::string_view written) const;
  Text wholeHostPath(const Text& path, std::string_view diskName) const;

  std::string hostDirectory_;
  bool unseenEntries_ = false;  // entries no search shows, hidden ones aside
  NameStore names_;
  std::vector<Entry> entries_;  // in the order read, then as recorded
  PositionTable byUpper_;       // upper-cased name -> the first entry of it
};

// A directory search for `pattern` (directory + wildcard): every match, in byte order, valid
// until the next search. A directory that cannot be read yields none.
std::vector<DirectoryEntry> search(std::string_view pattern, SearchMask mask);

// Whether the first entry a search for the path finds is a directory.
bool directoryAt(std::string_view path);

}  // namespace kavren::host
