// Reading files over the host's reads: the byte stream under the token reader, and input files
// read at offsets.

#include <algorithm>
#include <cerrno>

#include "host/native.h"
#include "host/reading.h"

namespace kavren::host {

namespace {

void closeOpen(int& fd) {
  if (fd < 0) return;
  static_cast<void>(native::closeFile(fd));  // only read: a close loses nothing
  fd = -1;
}

// A read of a file written to in a preview: of its bytes on disk as far as they are kept, then
// of the bytes the run would have added.
Result<std::size_t> readPreviewed(int fd, const native::PreviewedBytes& previewed,
                                  unsigned char* buffer, std::size_t size, std::uint64_t offset) {
  if (offset < previewed.kept) {
    return native::readAt(fd, buffer, std::min<std::uint64_t>(size, previewed.kept - offset),
                          offset);
  }
  const std::uint64_t from = offset - previewed.kept;
  if (from >= previewed.tail.size()) return 0;
  const std::size_t count = std::min<std::uint64_t>(size, previewed.tail.size() - from);
  std::copy_n(previewed.tail.data() + from, count, reinterpret_cast<char*>(buffer));
  return count;
}

}  // namespace

ByteStream::ByteStream(std::string_view path)
    : ByteStream(native::openForReading(path, Opening::linkedRegularFile)) {}

ByteStream::ByteStream(const Result<int>& opened) {
  ended_ = !opened;
  if (opened) {
    fd_ = *opened;
  } else {
    status_ = opened.failure();
  }
}

ByteStream::~ByteStream() {
  closeOpen(fd_);
}

unsigned char ByteStream::refill() {
  if (ended_) return 0;
  Result<std::size_t> got = native::readSome(fd_, buffer_, sizeof buffer_);
  if (!got || *got == 0) {
    ended_ = true;
    if (!got) status_ = got.failure();
    return 0;
  }
  position_ = 1;
  filled_ = *got;
  return buffer_[0];
}

Result<InputFile> InputFile::open(std::string_view path) {
  Result<int> fd = native::openForReading(path);
  if (!fd) return fd.failure();
  return InputFile(*fd);
}

Result<InputFile> InputFile::open(const Directory& directory, std::string_view name) {
  Result<int> fd = native::openInDirectory(directory, name);
  if (!fd) return fd.failure();
  return InputFile(*fd);
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    closeOpen(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Result<std::size_t> InputFile::readAt(unsigned char* buffer, std::size_t size,
                                      std::uint64_t offset) const {
  if (fd_ < 0) return Failure{EBADF};
  native::checkInterrupt();
  if (const native::PreviewedBytes* previewed = native::previewedBytes(fd_)) {
    return readPreviewed(fd_, *previewed, buffer, size, offset);
  }
  return native::readAt(fd_, buffer, size, offset);
}

void InputFile::close() {
  closeOpen(fd_);
}

}  // namespace kavren::host
