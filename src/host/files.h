#pragma once

// Writing, replacing and deleting files. Failures carry the system's error number.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
// The same for the file under `name` in the directory, its name on disk.
Done deleteFile(const Directory& directory, std::string_view name);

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

// A file opened for writing: a new or emptied file, or an existing one written at its end.
// Each write() is one system write of the whole text, so a kill never leaves part of it.
class OutputFile {
 public:
  // Creates the file under `name` in the directory (its name on disk, or to be created so)
  // anew: removes the file or link standing there (a link is not followed), then creates it
  // exclusively, so that nothing planted there is written through. Fails on a read-only file or
  // a directory.
  static Result<std::unique_ptr<OutputFile>> create(const Directory& directory,
                                                    std::string_view name);
  // Opens the existing regular file under `name` in the directory to write at its end, never
  // through a link, without blocking. Fails when it is missing, read-only or not a regular file.
  static Result<std::unique_ptr<OutputFile>> append(const Directory& directory,
                                                    std::string_view name);

  ~OutputFile();  // NOLINT(bugprone-exception-escape): see output_file.cpp
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all of the text at once or, failing, cuts the file back to its length before the
  // call: an entry reaches the file whole or not at all.
  Done write(std::string_view text);
  // Adds the text to a buffer that goes out in large writes (a copy's bytes); a failure shows in
  // sync() and close().
  void copy(std::string_view text);
  // Cuts the file back to `size` bytes, where the next write then goes.
  Done cutTo(std::uint64_t size);
  // The offset the next write goes to.
  std::uint64_t size() const { return size_; }
  // Writes what copy() gathered and flushes the file to disk; fails when any of it failed.
  Done sync();
  // Writes what copy() gathered and closes the file; fails when any of it failed.
  Done close();

 private:
  OutputFile(int fd, std::uint64_t size);
  // A file made by `create`, or in a preview the check that it could be made at the host path.
  static Result<std::unique_ptr<OutputFile>> created(const std::string& host,
                                                     const std::function<Result<int>()>& create);
  Done flushCopied();

  int fd_;  // -1 in a preview of a file not yet there, and once closed
  std::uint64_t size_;
  Done copied_ = done();  // the first failure of the copied bytes' writes
  std::string copyBuffer_;
};

// Replaces `target` in the directory by `replacement`, both by their names on disk, in one
// atomic rename: the target keeps its name on disk, its permission bits and its owner. The
// directory is added to `replaced`, whose flush makes the rename last. Fails, leaving both,
// when the target is read-only or the rename fails.
Done replaceFile(const Directory& directory, std::string_view replacement, std::string_view target,
                 ReplacedDirectories& replaced);

}  // namespace kavren::host
