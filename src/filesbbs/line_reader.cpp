// Reading text files line by line: the line ends by the file's style, one LF after a CR
// skipped, a Ctrl-Z ending the file.

#include "filesbbs/line_reader.h"

#include <algorithm>
#include <cstring>

namespace kavren {

namespace {

constexpr std::size_t chunk = std::size_t{64} * 1024;
// How far one look for the bytes that end a line reaches: a kind of byte that the file lacks
// (a lone CR ends a line in an LF file) is never looked for through the rest of the buffer once
// for every line.
constexpr std::size_t searchWindow = 256;

}  // namespace

LineReader::LineReader(std::string_view path) : LineReader(host::InputFile::open(path), {}) {}

LineReader::LineReader(Result<int> opened, LineLimits limits)
    : LineReader(opened ? Result<host::InputFile>(host::InputFile(*opened))
                        : Result<host::InputFile>(opened.failure()),
                 limits) {}

LineReader::LineReader(Result<host::InputFile> opened, LineLimits limits)
    : LineReader(opened ? std::make_unique<host::InputFile>(std::move(*opened)) : nullptr, limits) {
  if (!opened) {
    status_ = opened.failure();
    ended_ = true;
  }
}

LineReader::LineReader(std::unique_ptr<host::InputFile> file, LineLimits limits)
    : owned_(std::move(file)), file_(owned_.get()), limits_(limits) {
  buffer_ = std::make_unique_for_overwrite<unsigned char[]>(chunk);
}

LineReader::LineReader(const host::InputFile& file, std::uint64_t bytes)
    : file_(&file), limits_{.fileBytes = bytes} {
  buffer_ = std::make_unique_for_overwrite<unsigned char[]>(chunk);
}

LineReader::LineReader(std::string_view bytes, LineLimits limits) : limits_(limits) {
  filled_ = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), limits_.fileBytes));
  buffer_ = std::make_unique_for_overwrite<unsigned char[]>(filled_);
  std::copy_n(bytes.data(), filled_, reinterpret_cast<char*>(buffer_.get()));
}

LineReader::~LineReader() = default;

bool LineReader::next(std::string& line) {
  line.clear();
  const bool got =
      startLine(limits_.lineLength, false, [&](std::string_view text) { line.append(text); });
  finishLine();  // the rest of a line beyond the limit is skipped unstored
  return got;
}

std::optional<std::string_view> LineReader::nextStart(std::size_t limit) {
  std::size_t taken = 0;
  if (!startLine(limit, true, [&](std::string_view text) { taken += text.size(); })) {
    return std::nullopt;
  }
  return bytes(heldAt_, taken);
}

void LineReader::finishLine() {
  if (!lineOpen_) return;
  lineOpen_ = false;
  scan(std::string::npos, [](std::string_view) {});
}

// Begins the next line and hands up to `limit` bytes of its text to `take`; false at the end.
// `hold`: the bytes taken stay in the buffer until the next call.
template <class Take>
bool LineReader::startLine(std::size_t limit, bool hold, const Take& take) {
  finishLine();
  if (ended_) return false;
  line_ = {.start = offsetOf(position_)};
  heldAt_ = position_;
  holding_ = hold;
  lineOpen_ = !scan(limit, take);
  holding_ = false;
  // A last line that the file or a Ctrl-Z ends is a line only when it holds text.
  return lineOpen_ || line_.end > line_.start;
}

// Reads the current line's text, at most `room` bytes of it handed to `take`: true when the
// line ended, false when the room ran out first.
template <class Take>
bool LineReader::scan(std::size_t room, const Take& take) {
  while (position_ < filled_ || fill()) {
    const std::size_t stop = firstStop(position_);
    const std::size_t taken = std::min(stop - position_, room);
    if (taken > 0) take(bytes(position_, taken));
    room -= taken;
    position_ += taken;
    if (position_ < stop) return false;
    if (stop < filled_) {
      endLine(stop);
      return true;
    }
  }
  // The end of the file, or a read failure, which ends the lines too.
  ended_ = true;
  line_.textEnd = line_.end = offsetOf(position_);
  return true;
}

// The first byte at or after `from` that ends a line's text (CR, Ctrl-Z, and LF unless the
// file is of the CR style), or filled_ when the buffer holds none.
std::size_t LineReader::firstStop(std::size_t from) const {
  const std::string_view stops = style_ == LineStyle::crlf ? "\r\x1a" : "\n\r\x1a";
  const auto* start = reinterpret_cast<const char*>(buffer_.get());
  for (std::size_t window = from; window < filled_; window += searchWindow) {
    std::size_t end = std::min(filled_, window + searchWindow);
    bool found = false;
    for (const char stop : stops) {
      if (const void* at = std::memchr(start + window, stop, end - window)) {
        end = static_cast<std::size_t>(static_cast<const char*>(at) - start);
        found = true;
      }
    }
    if (found) return end;
  }
  return filled_;
}

// At the byte that ends the current line's text: a Ctrl-Z ends the file there, the first line
// end decides the style, and one LF after a CR belongs to it.
void LineReader::endLine(std::size_t stop) {
  line_.textEnd = line_.end = offsetOf(stop);
  const unsigned char byte = buffer_[stop];
  if (byte == ctrlZ) {
    endMark_ = line_.textEnd;
    ended_ = true;
    return;
  }
  ++position_;
  if (!style_) style_ = byte == '\r' ? LineStyle::crlf : LineStyle::lf;
  const bool lineFeed =
      byte == '\r' && (position_ < filled_ || fill()) && buffer_[position_] == '\n';
  if (lineFeed) ++position_;
  line_.end = offsetOf(position_);
  line_.styledEnd = byte == '\n' || (lineFeed && style_ == LineStyle::crlf);
}

// Reads on into the buffer; false at the end of the file (or of its limit), or after a read
// failure. A line's start that is held moves to the buffer's front; everything else goes.
bool LineReader::fill() {
  if (file_ == nullptr) return false;  // bytes from memory: all of them are in the buffer
  const std::size_t keep = holding_ ? heldAt_ : filled_;
  const std::size_t kept = filled_ - keep;
  if (kept > 0) std::memmove(buffer_.get(), buffer_.get() + keep, kept);
  bufferOffset_ += keep;
  position_ -= keep;
  if (holding_) heldAt_ = 0;
  filled_ = kept;
  const std::uint64_t read = bufferOffset_ + filled_;
  const auto wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>(chunk - kept, limits_.fileBytes - std::min(read, limits_.fileBytes)));
  if (wanted == 0) return false;
  Result<std::size_t> got = file_->readAt(buffer_.get() + kept, wanted, read);
  if (!got) status_ = got.failure();
  if (!got || *got == 0) return false;
  filled_ += *got;
  return true;
}

}  // namespace kavren
