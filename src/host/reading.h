#pragma once

// Reading files: the byte stream under the token reader, and input files read at offsets.
// Failures carry the system's error number; nothing at the path (or a directory) is ENOENT.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "host/directory.h"

namespace kavren::host {

// The byte stream under the token reader: read-only, through a 4096-byte buffer. Names are cut
// to 79 characters (kavren-dos) or 255 (kavren). A path opens as Opening::linkedRegularFile.
class ByteStream {
 public:
  explicit ByteStream(std::string_view path);
  // Reads a file opened already (by its host descriptor), or fails with the open's failure.
  explicit ByteStream(const Result<int>& opened);
  ~ByteStream();
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  // Once ended the buffer stays empty, so only a refill reads it.
  unsigned char readByte() { return position_ < filled_ ? buffer_[position_++] : refill(); }
  // The buffered bytes not read yet, for a reader that scans them in place; skip(n) reads n of
  // them. Empty once ended.
  std::string_view buffered() const {
    return {reinterpret_cast<const char*>(buffer_) + position_, filled_ - position_};
  }
  void skip(std::size_t count) { position_ += count; }
  // Puts back the byte that readByte() took from the buffer a moment before.
  void unreadByte() { --position_; }
  // Whether the bytes are over: a read went past the last one, or the open or a read failed (a
  // stream that could not be opened reads as an empty one). Once ended it stays so and every
  // read gives byte 0.
  bool ended() const { return ended_; }
  // Done unless the open or a read failed; then that failure's error number, for good. Before
  // the first read, the open's result.
  const Done& status() const { return status_; }

 private:
  unsigned char refill();

  int fd_ = -1;
  bool ended_ = false;
  Done status_ = done();
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  unsigned char buffer_[4096];
};

// How an input file is opened: any file; only a regular file that is not a link, opened
// without blocking (a board's list, which a FIFO or a planted link must not stand in for); or
// only a regular file, also one a link leads to, opened without blocking (a companion file).
// A file that is no regular file fails with EINVAL.
enum class Opening { anyFile, regularFile, linkedRegularFile };

// A file open for reading by its host descriptor, read at offsets (never from a position that
// another reader of it could move), and closed when it goes.
class InputFile {
 public:
  // Fails with the open's error number: ENOENT when nothing, or a directory, stands at the path.
  static Result<InputFile> open(std::string_view path);
  // The file under `name` in the directory (its name on disk), as Opening::regularFile.
  static Result<InputFile> open(const Directory& directory, std::string_view name);
  // Takes a file opened already, by its host descriptor.
  explicit InputFile(int fd) : fd_(fd) {}
  ~InputFile() { close(); }
  InputFile(InputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Up to `size` bytes from the offset; 0 at the end. EBADF once closed.
  Result<std::size_t> readAt(unsigned char* buffer, std::size_t size, std::uint64_t offset) const;
  // Lets the file go now: Windows may refuse to replace a file that is open.
  void close();

 private:
  int fd_;
};

}  // namespace kavren::host
