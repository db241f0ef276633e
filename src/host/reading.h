#pragma once

// Reading files: the byte stream under the token reader and the line reader of the lists.
// Failures carry the system's error number; nothing at the path (or a directory) is ENOENT.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "host/directory.h"

namespace kavren::host {

// The byte that ends a text file where it stands, for its readers and for an append to it.
inline constexpr unsigned char ctrlZ = 26;

// The byte stream under the token reader: read-only, through a 4096-byte buffer. Names are cut
// to 79 characters (kavren-dos) or 255 (kavren).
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

// How a text file ends its lines, decided by its first line end: a CR (kavren's own style, a
// lone LF is text) or a lone LF (then CR LF, LF and CR each end a line).
enum class LineStyle { crlf, lf };

// The line end that a file of this style is written with.
inline std::string_view lineEnd(LineStyle style) {
  return style == LineStyle::lf ? "\n" : "\r\n";
}

// How a reader opens its file: any file, or only a regular file that is not a link, opened
// without blocking (a board's list, which a FIFO or a planted link must not stand in for).
enum class Opening { anyFile, regularFile };

// How much of a file from outside a line reader takes: the first `lineLength` bytes of each
// line (the rest is skipped unstored) and the first `fileBytes` of the file.
struct LineLimits {
  std::size_t lineLength = std::numeric_limits<std::size_t>::max();
  std::uint64_t fileBytes = std::numeric_limits<std::uint64_t>::max();
};

// Reads a text file line by line (FILES.BBS, FILE_ID.DIZ): stops at the end or at the first
// Ctrl-Z, skips one LF after a CR. Lines come whole unless limited, or their start first and the
// rest streamed, so that a line of any length is never held whole.
class LineReader {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit LineReader(std::string_view path, Opening opening = Opening::anyFile);
  // Reads the file under `name` in the directory (its name on disk) as Opening::regularFile.
  LineReader(const Directory& directory, std::string_view name);
  // Reads a file opened already (by its host descriptor), or fails with the open's failure.
  LineReader(Result<int> opened, LineLimits limits);
  // Reads bytes held in memory (an archive's member) as the file they would be.
  LineReader(std::string_view bytes, LineLimits limits);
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
  // the reader's buffer, valid until the next call; the rest of the line waits for finishLine()
  // and is skipped by the next call.
  std::optional<std::string_view> nextStart(std::size_t limit);
  // Reads the rest of the current line.
  void finishLine();
  // The bytes the buffer holds past the read position and the file offset of the first: the
  // lines to come, as far as they are read, valid until the next call that reads.
  struct Ahead {
    std::uint64_t offset;
    std::string_view bytes;
  };
  Ahead bufferedAhead() const {
    return {bufferOffset_ + position_,
            {reinterpret_cast<const char*>(buffer_.get()) + position_, filled_ - position_}};
  }

  // Copying the lines (a rewrite of a list) in runs of bytes as the file holds them, each line
  // with its line end, which is written in the file's style (lineEnd()) where it stands
  // otherwise or is missing. The lines are read by nextStart() with a limit of a few hundred
  // bytes at most, so that a line's start is held until it is known whether it is copied.
  //
  // Keeps the file (a regular one) open past the end of its lines, for the copies below;
  // finishCopy() lets it go. Called before the first line is read.
  void holdFile();
  // Hands the lines before the current one to `sink`, read again from the file without moving
  // this reader. A failure when that read failed.
  Done copyEarlierLines(const Sink& sink);
  // Leaves the current line out and from now on hands every later line to `sink` as it is read,
  // but those that leaveOut() leaves out.
  void copyLaterLines(Sink sink);
  // Leaves the current line (read by nextStart() a moment before) out of the copy.
  void leaveOut();
  // Once the lines have ended, hands the Ctrl-Z that ended them and every byte behind it to
  // `sink` (nothing for a file that ended without one) and lets the file go. A failure when a
  // read failed.
  Done finishCopy(const Sink& sink);
  // The offset of the Ctrl-Z that ended the reading; none while it has not ended at one.
  std::optional<std::uint64_t> endMarkAt() const { return endMarkAt_; }
  // The style decided by the first line end seen so far (crlf until one is seen).
  LineStyle style() const { return style_; }
  // Whether the last line read was closed by a line end (false for a last line the file ended);
  // known once the line is finished.
  bool lastLineEnded() const { return lastLineEnded_; }

 private:
  enum class Stop { carriageReturn, lineFeed, endOfText };
  static constexpr std::size_t notSearched = static_cast<std::size_t>(-1);
  // Reads the first `bytes` of the file that `fd` (not closed by this reader) is open on.
  LineReader(int fd, std::uint64_t bytes);
  bool fill();
  // Reads on from the file into the buffer at `at`.
  Result<std::size_t> read(std::size_t at, std::size_t size);
  void endReading();
  // The offset of the next byte of the kind at or after the read position, filled_ when the
  // buffer holds none. A search's result serves every line until the position passes it, so
  // each kind is looked for once per buffer, however the file mixes its line ends.
  std::size_t nextOf(Stop stop) {
    const std::size_t at = nextAt_[static_cast<std::size_t>(stop)];
    return at < position_ || at > filled_ ? searchNext(stop) : at;
  }
  std::size_t searchNext(Stop stop);
  // Begins the next line and hands up to `limit` bytes of its text to `take`; false at the end.
  // `startHeld`: the bytes taken stay in the buffer at lineStart_ until the line is decided on.
  template <class Take>
  bool startLine(std::size_t limit, bool startHeld, const Take& take);
  template <class Take>
  bool scan(std::size_t room, const Take& take);
  void endLine(std::size_t textEnd, bool inStyle);
  void decide();
  void settleLineEnd();
  void hand(std::size_t from, std::size_t to) const;

  int fd_ = -1;
  bool borrowed_ = false;  // fd_ belongs to another reader: read by offset and left open
  bool held_ = false;      // fd_ stays open once the lines end
  LineLimits limits_;
  std::uint64_t taken_ = 0;  // the bytes read from the file so far
  Done status_ = done();
  bool ended_ = false;
  bool styleKnown_ = false;
  bool lastLineEnded_ = false;
  bool lineOpen_ = false;  // the current line's rest is not read yet
  std::optional<std::uint64_t> endMarkAt_;
  std::uint64_t bufferOffset_ = 0;  // the file offset of the buffer's first byte
  LineStyle style_ = LineStyle::crlf;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::array<std::size_t, 3> nextAt_{notSearched, notSearched, notSearched};
  std::unique_ptr<unsigned char[]> buffer_;

  // The current line: where it starts in the file and in the buffer, whether its text holds a
  // byte, whether it is still to be decided on (between nextStart() and the next call), and, once
  // its end was read, where its text ends in the buffer and whether the end is in the style.
  std::uint64_t lineOffset_ = 0;
  std::size_t lineStart_ = 0;
  bool lineHasText_ = false;
  bool deciding_ = false;
  bool startHeld_ = false;  // its start stays in the buffer while it is decided on
  bool endRead_ = false;
  std::size_t textEnd_ = 0;
  bool endInStyle_ = true;
  // Whether every line end read so far is in the style, and every one ahead of the current line.
  bool endsInStyle_ = true;
  bool earlierInStyle_ = true;
  // The copy: where it goes, whether the current line is left out, and where in the buffer the
  // bytes that it has not been handed yet start.
  Sink copy_;
  bool leftOut_ = false;
  std::size_t heldFrom_ = 0;
};

}  // namespace kavren::host
