#pragma once

// Writing, replacing and deleting files. Failures carry the system's error number.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kavren::platform {

// Deletes a file; fails when it is missing, read-only (owner write bit clear, also for root),
// a directory or cannot be removed.
Done deleteFile(std::string_view path);

// A file opened for writing: a new or emptied file, or an existing one opened for appending.
// Each write() is one system write of the whole text, so a kill never leaves part of it.
class OutputFile {
 public:
  // Creates or empties the file; fails on a read-only file or a directory.
  static Result<std::unique_ptr<OutputFile>> create(std::string_view path);
  // Opens an existing file for appending, first cutting it at the first Ctrl-Z among its last
  // 128 bytes; fails when it is missing or read-only.
  static Result<std::unique_ptr<OutputFile>> append(std::string_view path);

  ~OutputFile();  // NOLINT(bugprone-exception-escape): see output_file.cpp
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all of the text at once or, failing, cuts the file back to its length before the
  // call: an entry reaches the list whole or not at all.
  Done write(std::string_view text);
  // Adds the text to a buffer that goes out in large writes (the rewrite's copied lines);
  // finish() writes the rest. A failure shows in finish().
  void copy(std::string_view text);
  // The file's last byte, for the line-end check before an append; -1 for an empty file.
  int lastByte() const { return lastByte_; }
  // Writes what copy() buffered, flushes to disk and closes; fails when any of it failed.
  Done finish();

 private:
  OutputFile(int fd, std::uint64_t size, int lastByte);
  Done flushCopied();

  int fd_;
  std::uint64_t size_;
  int lastByte_;
  Done copied_ = done();  // the first failure of the copied lines' writes
  std::string copyBuffer_;
};

// Replaces `target` by `replacement` in one atomic rename after the replacement was flushed;
// the target keeps its on-disk name and its permission bits. Fails, leaving both, when the
// target is read-only or the rename fails.
Done replaceFile(std::string_view replacement, std::string_view target);

}  // namespace kavren::platform
