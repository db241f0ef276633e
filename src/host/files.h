#pragma once

// Writing, replacing and deleting files. Failures carry the system's error number.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "host/directory.h"

namespace kavren::host {

namespace native {
struct PreviewedBytes;
}  // namespace native

// From now on no file is created, written, emptied, replaced or deleted: each operation below
// checks what it would check and succeeds or fails as it would, but changes nothing (the
// preview of --dry-run).
void previewWrites();

// Deletes a file; fails when it is missing, read-only (owner write bit clear, also for root),
// a directory or cannot be removed.
Done deleteFile(std::string_view path);
// The same for the file under `name` in the directory, its name on disk.
Done deleteFile(const Directory& directory, std::string_view name);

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
  void previewExisting(const std::string& host);

  int fd_;  // -1 in a preview of a file not yet there, and once closed
  std::uint64_t size_;
  Done copied_ = done();  // the first failure of the copied bytes' writes
  std::string copyBuffer_;
  native::PreviewedBytes* previewed_ = nullptr;  // in a preview, what the file would hold
};

// Replaces `target` in the directory by `replacement`, both by their names on disk, in one
// atomic rename: the target keeps its name on disk, its permission bits and its owner. Fails,
// leaving both, when the target is read-only or the rename fails. The rename lasts through a
// crash once the directory is synced.
Done replaceFile(const Directory& directory, std::string_view replacement, std::string_view target);

// Flushes the directory's entries to disk (through its descriptor where it is held open): the
// files renamed or created in it since. Nothing to do where a rename is written through
// (Windows), and in a preview.
Done syncDirectory(const Directory& directory);

}  // namespace kavren::host
