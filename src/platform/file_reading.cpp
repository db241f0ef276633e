// Reading files over the host's reads: the byte stream under the token reader, and the line
// reader of the lists (line ends by the file's style, one LF after a CR skipped, a Ctrl-Z
// ending the file).

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/reading.h"

namespace kavren::platform {

namespace {

constexpr std::size_t lineChunk = std::size_t{64} * 1024;

// A reader lets its file go once the lines end, so that the rewrite can replace the list while
// the reader still stands: Windows may refuse to replace a file that is open.
void letGo(int& fd) {
  if (fd < 0) return;
  static_cast<void>(host::closeFile(fd));  // nothing was written that a close could lose
  fd = -1;
}

}  // namespace

ByteStream::ByteStream(std::string_view path) : ByteStream(host::openForReading(path)) {}

ByteStream::ByteStream(const Result<int>& opened) {
  opened_ = static_cast<bool>(opened);
  if (opened) {
    fd_ = *opened;
  } else {
    status_ = opened.failure();
  }
}

ByteStream::~ByteStream() {
  letGo(fd_);
}

unsigned char ByteStream::refill() {
  if (!status_) return 0;
  Result<std::size_t> got = host::readSome(fd_, buffer_, sizeof buffer_);
  if (!got || *got == 0) {
    status_ = got ? Failure{pastEnd} : got.failure();
    return 0;
  }
  position_ = 1;
  filled_ = *got;
  return buffer_[0];
}

LineReader::LineReader(std::string_view path, Opening opening)
    : LineReader(host::openForReading(path, opening), {}) {}

LineReader::LineReader(Result<int> opened, LineLimits limits) : limits_(limits) {
  ended_ = !opened;
  if (!opened) {
    status_ = opened.failure();
    return;
  }
  fd_ = *opened;
  buffer_ = std::make_unique_for_overwrite<unsigned char[]>(lineChunk);
}

LineReader::LineReader(std::string_view bytes, LineLimits limits) : limits_(limits) {
  filled_ = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), limits_.fileBytes));
  taken_ = filled_;
  buffer_ = std::make_unique_for_overwrite<unsigned char[]>(filled_);
  std::copy_n(bytes.data(), filled_, reinterpret_cast<char*>(buffer_.get()));
}

LineReader::~LineReader() {
  letGo(fd_);
}

// False at the end of the file or after a read failure, which ends the lines.
bool LineReader::fill() {
  if (fd_ < 0) {  // bytes from memory: all of them are in the buffer
    ended_ = true;
    return false;
  }
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(lineChunk, limits_.fileBytes - taken_));
  Result<std::size_t> got =
      wanted == 0 ? Result<std::size_t>(0) : host::readSome(fd_, buffer_.get(), wanted);
  if (!got) status_ = got.failure();
  if (!got || *got == 0) {
    ended_ = true;
    letGo(fd_);
    return false;
  }
  bufferOffset_ += filled_;
  taken_ += *got;
  position_ = 0;
  filled_ = *got;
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

// Reads the current line's text, at most `room` bytes of it handed to `take`: true when the
// line ended (its end read), false when the room ran out first.
template <class Take>
bool LineReader::scan(std::size_t room, const Take& take) {
  while (position_ < filled_ || fill()) {
    // CR, Ctrl-Z and, while it ends lines, LF end a line's text.
    std::size_t next = std::min(nextOf(Stop::carriageReturn), nextOf(Stop::endOfText));
    if (!styleKnown_ || style_ == LineStyle::lf) next = std::min(next, nextOf(Stop::lineFeed));
    const std::size_t text = next - position_;
    const std::size_t taken = std::min(text, room);
    if (taken > 0)
      take(std::string_view(reinterpret_cast<const char*>(buffer_.get()) + position_, taken));
    position_ += taken;
    room -= taken;
    if (taken < text) return false;
    if (next == filled_) continue;
    const unsigned char stop = buffer_[position_++];
    if (stop == ctrlZ) {
      endMarkAt_ = bufferOffset_ + position_ - 1;
      ended_ = true;
      letGo(fd_);
      lastLineEnded_ = false;
      return true;
    }
    if (!styleKnown_) {
      styleKnown_ = true;
      style_ = stop == '\r' ? LineStyle::crlf : LineStyle::lf;
    }
    if (stop == '\r' && (position_ < filled_ || fill()) && buffer_[position_] == '\n') {
      ++position_;
    }
    lastLineEnded_ = true;
    return true;
  }
  lastLineEnded_ = false;
  return true;
}

bool LineReader::next(std::string& line) {
  const bool got = nextStart(line, limits_.lineLength);
  finishLine();  // the rest of a line beyond the limit is skipped unstored
  return got;
}

bool LineReader::nextStart(std::string& start, std::size_t limit) {
  finishLine();
  start.clear();
  if (ended_) return false;
  const bool closed = scan(limit, [&](std::string_view bytes) { start.append(bytes); });
  lineOpen_ = !closed;
  // A last line that the file or a Ctrl-Z ends is a line only when it holds text.
  return lineOpen_ || lastLineEnded_ || !start.empty();
}

void LineReader::finishLine(const Sink& sink) {
  if (!lineOpen_) return;
  lineOpen_ = false;
  scan(std::string::npos, [&](std::string_view bytes) {
    if (sink) sink(bytes);
  });
}

}  // namespace kavren::platform
