#pragma once

// Writing, replacing and deleting files. Failures carry the system's error number.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_failure.h"
#include "base/result.h"
#include "host/directory.h"

namespace kavren::host {

// From now on no file is created, written, emptied, replaced or deleted: each operation below
// checks what it would check and succeeds or fails as it would, but changes nothing (the
// preview of --dry-run).
void previewWrites();

// Deletes a file; fails when it is missing, read-only (owner write bit clear, also for root),
// a directory or cannot be removed.
Done deleteFile(std::string_view path);

// The directories whose entries replaceFile() changed, flushed to disk together: a pass over
// many areas waits for one flush of its renames, not for one after each. Each rename is atomic
// meanwhile: until the flush, a system crash may leave a list as it was before, never none.
// Flushed at the latest when it goes. A flush failure is not the list's: it goes unreported.
class ReplacedDirectories {
 public:
  ReplacedDirectories() = default;
  ReplacedDirectories(const ReplacedDirectories&) = delete;
  ReplacedDirectories& operator=(const ReplacedDirectories&) = delete;
  ~ReplacedDirectories() { flush(); }

  void add(std::string hostDirectory) { pending_.push_back(std::move(hostDirectory)); }
  // Flushes the entries of every directory added since the last flush.
  void flush();

 private:
  std::vector<std::string> pending_;
};

// A file opened for writing: a new or emptied file, or an existing one opened for appending.
// Each write() is one system write of the whole text, so a kill never leaves part of it.
class OutputFile {
 public:
  // Creates the file anew: removes the file or link standing at the path (a link is not
  // followed), then creates it exclusively, so that nothing planted there is written through.
  // Fails on a read-only file or a directory.
  static Result<std::unique_ptr<OutputFile>> create(std::string_view path);
  // Opens an existing regular file for appending, never through a link, without blocking. The
  // first write cuts it at the first Ctrl-Z among its last 128 bytes. Fails when it is missing,
  // read-only or not a regular file.
  static Result<std::unique_ptr<OutputFile>> append(std::string_view path);
  // The same for the file under `name` in the directory, its name on disk (or to be created so).
  static Result<std::unique_ptr<OutputFile>> create(const Directory& directory,
                                                    std::string_view name);
  static Result<std::unique_ptr<OutputFile>> append(const Directory& directory,
                                                    std::string_view name);

  ~OutputFile();  // NOLINT(bugprone-exception-escape): see output_file.cpp
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all of the text at once or, failing, cuts the file back to its length before the
  // call: an entry reaches the list whole or not at all.
  Done write(std::string_view text);
  // Adds the text to a buffer that goes out in large writes (the rewrite's copied lines);
  // finish() writes the rest. A failure shows in finish().
  void copy(std::string_view text);
  // Copies the bytes of the file at `path` from offset `from` up to `to` (or its end), in pieces.
  Done copyFrom(std::string_view path, std::uint64_t from, std::uint64_t to = UINT64_MAX);
  // The byte in front of where the next write goes, for the line-end check before an append;
  // -1 for an empty file.
  int lastByte() const { return lastByte_; }
  // The offset the next write goes to (for an append: after the Ctrl-Z cut).
  std::uint64_t size() const { return size_; }
  // Writes what copy() buffered and flushes to disk; fails when any of it failed.
  Done flush();
  // The same, and closes the file.
  Done finish();
  // Replaces `target` in the directory by this file, flushed a moment before, as replaceFile()
  // does. Where the host renames an open file, the file stays open, now as the target; else it
  // is closed.
  Done replace(const Directory& directory, std::string_view ownName, std::string_view target,
               ReplacedDirectories& replaced);
  bool isOpen() const { return fd_ >= 0; }
  // Takes where the next write goes and the byte in front of it from the file, as append()
  // does: for a file that stayed open through its rename and may hold a Ctrl-Z.
  Done readEnd();

 private:
  OutputFile(int fd, std::uint64_t size, int lastByte);
  // A file made by `create`, or in a preview the check that it could be made at the host path.
  static Result<std::unique_ptr<OutputFile>> created(const std::string& host,
                                                     const std::function<Result<int>()>& create);
  // The file opened for appending, its end read.
  static Result<std::unique_ptr<OutputFile>> appended(Result<int> fd);
  Done flushCopied();

  int fd_;  // -1 in a preview of a file not yet there
  std::uint64_t size_;
  int lastByte_;
  std::optional<std::uint64_t> cutAt_;  // where an append cuts the file at its first write
  Done copied_ = done();                // the first failure of the copied lines' writes
  std::string copyBuffer_;
};

class DirectoryListing;

// Where a board's list stands: the file to read, append to and replace.
struct ListPlace {
  std::string hostPath;  // the entry, or the file that a link leads to (resolved)
  bool exists = false;
  bool throughLink = false;  // then the caller checks where it leads
};
// Looks at what stands under the name in the listing's directory, in any spelling of it:
// nothing, a regular file, a link to one. Else the step the list cannot pass: two spellings
// (`ambiguous`), a link leading nowhere (`linkNowhere`), anything that is no regular file
// (`notRegular`).
Result<ListPlace, FileStep> placeList(const DirectoryListing& listing, std::string_view name);

// Whether the two paths name the same directory (hard links and links alike).
bool sameDirectory(std::string_view first, std::string_view second);

// Replaces `target` by `replacement` in one atomic rename after the replacement was flushed;
// the target keeps its on-disk name and its permission bits. The directory is added to
// `replaced`, whose flush makes the rename last. Fails, leaving both, when the target is
// read-only or the rename fails.
Done replaceFile(std::string_view replacement, std::string_view target,
                 ReplacedDirectories& replaced);
// The same for two files of the directory, by their names on disk.
Done replaceFile(const Directory& directory, std::string_view replacement, std::string_view target,
                 ReplacedDirectories& replaced);

}  // namespace kavren::host
