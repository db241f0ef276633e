// Reading files over the host's reads: the byte stream under the token reader, and the line
// reader of the lists (line ends by the file's style, one LF after a CR skipped, a Ctrl-Z
// ending the file).

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "host/native.h"
#include "host/reading.h"

namespace kavren::host {

namespace {

constexpr std::size_t lineChunk = std::size_t{64} * 1024;

// A reader lets its file go once the lines end, so that the rewrite can replace the list while
// the reader still stands: Windows may refuse to replace a file that is open.
void letGo(int& fd) {
  if (fd < 0) return;
  static_cast<void>(native::closeFile(fd));  // nothing was written that a close could lose
  fd = -1;
}

}  // namespace

ByteStream::ByteStream(std::string_view path) : ByteStream(native::openForReading(path)) {}

ByteStream::ByteStream(const Result<int>& opened) {
  ended_ = !opened;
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

LineReader::LineReader(std::string_view path, Opening opening)
    : LineReader(native::openForReading(path, opening), {}) {}

LineReader::LineReader(const Directory& directory, std::string_view name)
    : LineReader(native::openInDirectory(directory, name), {}) {}

LineReader::LineReader(Result<int> opened, LineLimits limits) : limits_(limits) {
  ended_ = !opened;
  if (!opened) {
    status_ = opened.failure();
    return;
  }
  fd_ = *opened;
  buffer_ = std::make_unique_for_overwrite<unsigned char[]>(lineChunk);
}

LineReader::LineReader(int fd, std::uint64_t bytes)
    : LineReader(Result<int>(fd), LineLimits{.fileBytes = bytes}) {
  borrowed_ = true;
}

LineReader::LineReader(std::string_view bytes, LineLimits limits) : limits_(limits) {
  filled_ = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), limits_.fileBytes));
  taken_ = filled_;
  buffer_ = std::make_unique_for_overwrite<unsigned char[]>(filled_);
  std::copy_n(bytes.data(), filled_, reinterpret_cast<char*>(buffer_.get()));
}

LineReader::~LineReader() {
  if (!borrowed_) letGo(fd_);
}

// False at the end of the file or after a read failure, which ends the lines. While a line that
// may be copied is being decided on, its bytes move to the buffer's front; the bytes before it
// that are copied are handed on first.
bool LineReader::fill() {
  if (fd_ < 0) {  // bytes from memory: all of them are in the buffer
    ended_ = true;
    return false;
  }
  const std::size_t keep = deciding_ && (copy_ || startHeld_) ? lineStart_ : filled_;
  if (copy_ && (!leftOut_ || deciding_)) hand(heldFrom_, keep);
  const std::size_t kept = filled_ - keep;
  if (kept > 0) std::memmove(buffer_.get(), buffer_.get() + keep, kept);
  const std::size_t wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>(lineChunk - kept, limits_.fileBytes - taken_));
  Result<std::size_t> got = wanted == 0 ? Result<std::size_t>(0) : read(kept, wanted);
  if (!got) status_ = got.failure();
  bufferOffset_ += keep;
  position_ -= keep;
  lineStart_ -= std::min(lineStart_, keep);
  filled_ = kept;
  heldFrom_ = 0;
  nextAt_.fill(notSearched);
  if (!got || *got == 0) {
    endReading();
    return false;
  }
  taken_ += *got;
  filled_ += *got;
  return true;
}

// A file that is read again meanwhile is read by offset: on Windows a read at an offset moves
// the file's position.
Result<std::size_t> LineReader::read(std::size_t at, std::size_t size) {
  if (!borrowed_ && !held_) return native::readSome(fd_, buffer_.get() + at, size);
  native::checkInterrupt();
  return native::readAt(fd_, buffer_.get() + at, size, taken_);
}

void LineReader::endReading() {
  ended_ = true;
  if (!held_ && !borrowed_) letGo(fd_);
}

// Looks for the next byte of the kind from the read position and keeps the answer.
std::size_t LineReader::searchNext(Stop stop) {
  static constexpr std::array<unsigned char, 3> bytes{'\r', '\n', ctrlZ};
  const void* found = std::memchr(buffer_.get() + position_, bytes[static_cast<std::size_t>(stop)],
                                  filled_ - position_);
  return nextAt_[static_cast<std::size_t>(stop)] =
             found == nullptr ? filled_
                              : static_cast<std::size_t>(static_cast<const unsigned char*>(found) -
                                                         buffer_.get());
}

// Reads the current line's text, at most `room` bytes of it handed to `take`: true when the
// line ended (its end read), false when the room ran out first.
template <class Take>
bool LineReader::scan(std::size_t room, const Take& take) {
  // Most lines: a CR LF line of the file's style, whole in the buffer, no Ctrl-Z before it.
  if (styleKnown_ && style_ == LineStyle::crlf && position_ < filled_) {
    const std::size_t end = nextOf(Stop::carriageReturn);
    if (end - position_ <= room && end + 1 < filled_ && buffer_[end + 1] == '\n' &&
        nextOf(Stop::endOfText) > end) {
      if (end > position_) {
        lineHasText_ = true;
        take(std::string_view(reinterpret_cast<const char*>(buffer_.get()) + position_,
                              end - position_));
      }
      position_ = end + 2;
      lastLineEnded_ = true;
      endLine(end, true);
      return true;
    }
  }
  while (position_ < filled_ || fill()) {
    // CR, Ctrl-Z and, while it ends lines, LF end a line's text.
    std::size_t next = std::min(nextOf(Stop::carriageReturn), nextOf(Stop::endOfText));
    if (!styleKnown_ || style_ == LineStyle::lf) next = std::min(next, nextOf(Stop::lineFeed));
    const std::size_t text = next - position_;
    const std::size_t taken = std::min(text, room);
    if (text > 0) lineHasText_ = true;
    if (taken > 0)
      take(std::string_view(reinterpret_cast<const char*>(buffer_.get()) + position_, taken));
    position_ += taken;
    room -= taken;
    if (taken < text) return false;
    if (next == filled_) continue;
    const unsigned char stop = buffer_[position_++];
    if (stop == ctrlZ) {
      endMarkAt_ = bufferOffset_ + position_ - 1;
      lastLineEnded_ = false;
      endReading();
      // A line that the Ctrl-Z ends gets the line end it lacks.
      endLine(position_ - 1, !lineHasText_);
      return true;
    }
    if (!styleKnown_) {
      styleKnown_ = true;
      style_ = stop == '\r' ? LineStyle::crlf : LineStyle::lf;
    }
    lastLineEnded_ = true;
    if (stop == '\n') {
      endLine(position_ - 1, true);
      return true;
    }
    // A copied line whose LF may follow in the next buffer gets its line end now.
    const bool endedBeforeRefill = copy_ && !deciding_ && position_ == filled_;
    if (endedBeforeRefill) endLine(position_ - 1, false);
    const std::uint64_t textEndAt = bufferOffset_ + position_ - 1;
    const bool lineFeed =
        (position_ < filled_ || fill()) && position_ < filled_ && buffer_[position_] == '\n';
    if (lineFeed) ++position_;
    if (endedBeforeRefill) {
      heldFrom_ = position_;
    } else {
      // 0 when the refill let the text go: nothing of it is copied then.
      const std::uint64_t textEnd = textEndAt < bufferOffset_ ? 0 : textEndAt - bufferOffset_;
      endLine(static_cast<std::size_t>(textEnd), lineFeed && style_ == LineStyle::crlf);
    }
    return true;
  }
  lastLineEnded_ = false;
  endLine(position_, !lineHasText_);
  return true;
}

bool LineReader::next(std::string& line) {
  line.clear();
  const bool got =
      startLine(limits_.lineLength, false, [&](std::string_view bytes) { line.append(bytes); });
  finishLine();  // the rest of a line beyond the limit is skipped unstored
  return got;
}

std::optional<std::string_view> LineReader::nextStart(std::size_t limit) {
  std::size_t taken = 0;
  if (!startLine(limit, true, [&](std::string_view bytes) { taken += bytes.size(); })) {
    return std::nullopt;
  }
  return std::string_view(reinterpret_cast<const char*>(buffer_.get()) + lineStart_, taken);
}

template <class Take>
bool LineReader::startLine(std::size_t limit, bool startHeld, const Take& take) {
  finishLine();
  if (ended_) return false;
  lineOffset_ = bufferOffset_ + position_;
  lineStart_ = position_;
  earlierInStyle_ = endsInStyle_;
  lineHasText_ = false;
  leftOut_ = false;
  deciding_ = true;
  startHeld_ = startHeld;
  bool taken = false;
  const bool closed = scan(limit, [&](std::string_view bytes) {
    taken = true;
    take(bytes);
  });
  lineOpen_ = !closed;
  // A last line that the file or a Ctrl-Z ends is a line only when it holds text.
  const bool isLine = lineOpen_ || lastLineEnded_ || taken;
  if (!isLine) decide();
  return isLine;
}

void LineReader::finishLine() {
  decide();
  if (!lineOpen_) return;
  lineOpen_ = false;
  scan(std::string::npos, [](std::string_view) {});
}

// The current line is copied unless it was left out; its end, when read, is settled now.
void LineReader::decide() {
  if (!deciding_) return;
  deciding_ = false;
  if (endRead_) settleLineEnd();
}

// At the end of the current line: its text ended at `textEnd` in the buffer, and the line end
// read (none for the file's end or a Ctrl-Z) is as the style writes it (`inStyle`) or not.
void LineReader::endLine(std::size_t textEnd, bool inStyle) {
  textEnd_ = textEnd;
  endInStyle_ = inStyle;
  endsInStyle_ = endsInStyle_ && inStyle;
  endRead_ = true;
  if (!deciding_) settleLineEnd();
}

void LineReader::settleLineEnd() {
  endRead_ = false;
  if (!copy_) return;
  if (leftOut_) {
    heldFrom_ = position_;
  } else if (!endInStyle_) {
    hand(heldFrom_, textEnd_);
    copy_(lineEnd(style_));
    heldFrom_ = position_;
  }
  if (ended_ && heldFrom_ < textEnd_) {
    hand(heldFrom_, textEnd_);
    heldFrom_ = textEnd_;
  }
}

void LineReader::hand(std::size_t from, std::size_t to) const {
  if (from < to)
    copy_(std::string_view(reinterpret_cast<const char*>(buffer_.get()) + from, to - from));
}

void LineReader::holdFile() {
  held_ = true;
}

Done LineReader::copyEarlierLines(const Sink& sink) {
  // Mostly they are all still in the buffer, their line ends in the style.
  if (earlierInStyle_ && bufferOffset_ == 0 && lineOffset_ <= filled_) {
    if (lineOffset_ > 0) {
      sink(std::string_view(reinterpret_cast<const char*>(buffer_.get()), lineOffset_));
    }
    return done();
  }
  LineReader earlier(fd_, lineOffset_);
  earlier.copy_ = sink;
  while (earlier.nextStart(0)) {
  }
  return earlier.status();
}

void LineReader::copyLaterLines(Sink sink) {
  copy_ = std::move(sink);
  heldFrom_ = lineStart_;
  leaveOut();
}

void LineReader::leaveOut() {
  if (!copy_ || !deciding_) return;
  hand(heldFrom_, lineStart_);
  heldFrom_ = lineStart_;
  leftOut_ = true;
  decide();
}

Done LineReader::finishCopy(const Sink& sink) {
  Done copied = done();
  if (endMarkAt_) {
    const auto from = static_cast<std::size_t>(*endMarkAt_ - bufferOffset_);
    sink(std::string_view(reinterpret_cast<const char*>(buffer_.get()) + from, filled_ - from));
    while (fd_ >= 0) {
      Result<std::size_t> got = read(0, lineChunk);
      if (!got) copied = got.failure();
      if (!got || *got == 0) break;
      taken_ += *got;
      sink(std::string_view(reinterpret_cast<const char*>(buffer_.get()), *got));
    }
  }
  letGo(fd_);
  return copied;
}

}  // namespace kavren::host
