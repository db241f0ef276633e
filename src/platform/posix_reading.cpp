// Reading files: the byte stream under the token reader and the line reader of the lists.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/host.h"
#include "platform/platform.h"

namespace kavren::platform {

namespace {

constexpr unsigned char ctrlZ = 26;
constexpr std::size_t lineChunk = std::size_t{64} * 1024;

struct OpenedForReading {
  int fd = -1;
  bool missing = false;  // nothing, or a directory, stands at the path
};

// POSIX opens a directory for reading; kavren reads it as a missing file.
// The path as written is tried first: where it opens, it is what resolving its letter case
// would reach, and most paths opened are host paths from a listing.
OpenedForReading openForReading(std::string_view path) {
  host::checkInterrupt();
  const std::optional<std::string> written = host::writtenPath(path);
  if (!written) return {-1, true};
  auto openAt = [](const std::string& host) {
    return host::retryInterrupted([&] { return open(host.c_str(), O_RDONLY | O_CLOEXEC); });
  };
  int fd = openAt(*written);
  int error = errno;
  if (fd < 0) {
    const std::string host = host::resolveCase(*written);
    if (host != *written) {
      fd = openAt(host);
      error = errno;
    }
  }
  if (fd < 0) return {-1, error == ENOENT || error == ENOTDIR};
  struct stat status;
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    bool directory = S_ISDIR(status.st_mode);
    close(fd);
    return {-1, directory};
  }
  return {fd, false};
}

ssize_t readSome(int fd, unsigned char* buffer, std::size_t size) {
  host::checkInterrupt();
  return host::retryInterrupted([&] { return ::read(fd, buffer, size); });
}

}  // namespace

ByteStream::ByteStream(std::string_view path) {
  fd_ = openForReading(path).fd;
  status_ = fd_ < 0 ? notOpened : ok;
}

ByteStream::~ByteStream() {
  if (fd_ >= 0) close(fd_);
}

unsigned char ByteStream::refill() {
  if (status_ != ok) return 0;
  ssize_t got = readSome(fd_, buffer_, sizeof buffer_);
  if (got <= 0) {
    status_ = got == 0 ? pastEnd : readFailed;
    return 0;
  }
  position_ = 1;
  filled_ = static_cast<std::size_t>(got);
  return buffer_[0];
}

LineReader::LineReader(std::string_view path) {
  OpenedForReading file = openForReading(path);
  fd_ = file.fd;
  opened_ = fd_ >= 0 ? Opened::yes : file.missing ? Opened::missing : Opened::failed;
  ended_ = fd_ < 0;
  if (fd_ >= 0) buffer_ = std::make_unique_for_overwrite<unsigned char[]>(lineChunk);
}

LineReader::~LineReader() {
  if (fd_ >= 0) close(fd_);
}

// False at the end of the file or after a read failure, which ends the lines.
bool LineReader::fill() {
  ssize_t got = readSome(fd_, buffer_.get(), lineChunk);
  if (got < 0) failed_ = true;
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  position_ = 0;
  filled_ = static_cast<std::size_t>(got);
  nextAt_.fill(notSearched);
  return true;
}

// The offset of the next `byte` at or after the read position, filled_ when the buffer holds
// none. A search's result serves every line until the position passes it, so each byte kind is
// looked for once per buffer, however the file mixes its line ends.
std::size_t LineReader::nextOf(Stop stop) {
  static constexpr std::array<unsigned char, 3> bytes{'\r', '\n', ctrlZ};
  std::size_t& at = nextAt_[static_cast<std::size_t>(stop)];
  if (at < position_ || at > filled_) {
    const void* found = std::memchr(buffer_.get() + position_,
                                    bytes[static_cast<std::size_t>(stop)], filled_ - position_);
    at = found == nullptr
             ? filled_
             : static_cast<std::size_t>(static_cast<const unsigned char*>(found) - buffer_.get());
  }
  return at;
}

bool LineReader::next(std::string& line) {
  line.clear();
  if (ended_) return false;
  while (position_ < filled_ || fill()) {
    const unsigned char* start = buffer_.get() + position_;
    const unsigned char* end = buffer_.get() + filled_;
    // CR, Ctrl-Z and, while it ends lines, LF end a line's text.
    std::size_t next = std::min(nextOf(Stop::carriageReturn), nextOf(Stop::ctrlZ));
    if (!styleKnown_ || style_ == LineStyle::lf) next = std::min(next, nextOf(Stop::lineFeed));
    const unsigned char* stop = buffer_.get() + next;
    line.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(stop - start));
    position_ += static_cast<std::size_t>(stop - start);
    if (stop == end) continue;
    ++position_;
    if (*stop == ctrlZ) {
      ended_ = true;
      lastLineEnded_ = false;
      return !line.empty();
    }
    if (!styleKnown_) {
      styleKnown_ = true;
      style_ = *stop == '\r' ? LineStyle::crlf : LineStyle::lf;
    }
    if (*stop == '\r' && (position_ < filled_ || fill()) && buffer_[position_] == '\n') {
      ++position_;
    }
    lastLineEnded_ = true;
    return true;
  }
  lastLineEnded_ = false;
  return !line.empty();
}

}  // namespace kavren::platform
