#pragma once

// Reading a text file line by line (FILES.BBS, FILE_ID.DIZ): the first line end decides the
// file's style, and the first Ctrl-Z ends the file where it stands.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "host/reading.h"

namespace kavren {

// The byte that ends a text file where it stands, for its readers and for an append to it.
inline constexpr unsigned char ctrlZ = 26;

// How a text file ends its lines, decided by its first line end: a CR (kavren's own style, a
// lone LF is text) or a lone LF (then CR LF, LF and CR each end a line).
enum class LineStyle { crlf, lf };

// The line end that a file of this style is written with.
inline std::string_view lineEnd(LineStyle style) {
  return style == LineStyle::lf ? "\n" : "\r\n";
}

// Where a line lies in its file: its text from `start` up to `textEnd`, its line end (none for
// a line that the end of the file or a Ctrl-Z ends) up to `end`, where the next line starts;
// whether that line end is the one the file's style writes.
struct LinePlace {
  std::uint64_t start = 0;
  std::uint64_t textEnd = 0;
  std::uint64_t end = 0;
  bool styledEnd = false;
};

// How much of a file from outside a line reader takes: the first `lineLength` bytes of each
// line (the rest is skipped unstored) and the first `fileBytes` of the file.
struct LineLimits {
  std::size_t lineLength = std::numeric_limits<std::size_t>::max();
  std::uint64_t fileBytes = std::numeric_limits<std::uint64_t>::max();
};

// Reads a text file line by line: stops at its end or at its first Ctrl-Z, ends lines by the
// file's style, skips one LF after a CR. A line comes whole unless limited, or its start first
// and the rest after it, so that a line of any length is never held whole.
class LineReader {
 public:
  explicit LineReader(std::string_view path);
  // Reads a file opened already (by its host descriptor), or fails with the open's failure.
  LineReader(Result<int> opened, LineLimits limits);
  // Reads bytes held in memory (an archive's member) as the file they would be.
  LineReader(std::string_view bytes, LineLimits limits);
  // Reads the first `bytes` of a file that another holds open while this reader reads it.
  explicit LineReader(const host::InputFile& file,
                      std::uint64_t bytes = std::numeric_limits<std::uint64_t>::max());
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Done while the file opened and every read so far succeeded; else the open's error number
  // (ENOENT when nothing, or a directory, stands at the path) or the failed read's.
  const Done& status() const { return status_; }
  // The next line, without its line end (its first lineLength bytes); false at the end. A read
  // failure ends the lines and fails the status.
  bool next(std::string& line);
  // The next line's first `limit` bytes (a few hundred at most), like next() but as a view of
  // the reader's buffer, valid until the next call; the rest of the line waits for
  // finishLine() and is skipped by the next call.
  std::optional<std::string_view> nextStart(std::size_t limit);
  // Reads the rest of the current line.
  void finishLine();

  // Where the current line lies, its start known at once, the rest once it is finished.
  const LinePlace& line() const { return line_; }
  // Whether the current line was closed by a line end (false for a last line that the file or
  // a Ctrl-Z ended); known once the line is finished.
  bool lastLineEnded() const { return line_.end > line_.textEnd; }
  // The offset of the Ctrl-Z that ended the reading; none while it has not ended at one.
  std::optional<std::uint64_t> endMarkAt() const { return endMark_; }
  // The style decided by the first line end seen so far (crlf until one is seen).
  LineStyle style() const { return style_.value_or(LineStyle::crlf); }

 private:
  LineReader(Result<host::InputFile> opened, LineLimits limits);
  LineReader(std::unique_ptr<host::InputFile> file, LineLimits limits);
  template <class Take>
  bool startLine(std::size_t limit, bool hold, const Take& take);
  template <class Take>
  bool scan(std::size_t room, const Take& take);
  std::size_t firstStop(std::size_t from) const;
  void endLine(std::size_t stop);
  bool fill();
  std::uint64_t offsetOf(std::size_t index) const { return bufferOffset_ + index; }
  std::string_view bytes(std::size_t from, std::size_t length) const {
    return {reinterpret_cast<const char*>(buffer_.get()) + from, length};
  }

  std::unique_ptr<host::InputFile> owned_;
  const host::InputFile* file_ = nullptr;  // none for bytes held in memory
  LineLimits limits_;
  Done status_ = done();
  std::unique_ptr<unsigned char[]> buffer_;
  std::uint64_t bufferOffset_ = 0;  // the file offset of the buffer's first byte
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  std::optional<LineStyle> style_;
  std::optional<std::uint64_t> endMark_;

  // The current line: where it lies, where it starts in the buffer, whether that start stays in
  // the buffer while it is being read, and whether its rest is still to be read.
  LinePlace line_;
  std::size_t heldAt_ = 0;
  bool holding_ = false;
  bool lineOpen_ = false;
};

}  // namespace kavren
