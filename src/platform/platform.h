#pragma once

// The operating-system services kavren uses, and the differences between its two builds:
// `kavren` (long names, split at the last point) and `kavren-dos` (8.3 names, split at the first
// point, 16-bit counts). Paths are kavren's texts: `\` and `/` both separate components,
// `X:` names a drive, and every component is found without regard to letter case. Nothing
// outside this folder makes a system call or knows which build it is in.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/position_table.h"
#include "base/text.h"

namespace kavren::platform {

// ---- Start and end ------------------------------------------------------------------------

// Called once from main, before anything else: remembers how the program was invoked, reads
// the drive map, installs the build's Ctrl-C behaviour and the out-of-memory report.
void start(const char* argv0);

// An orderly end (exit status 0) in the middle of the run: flushes standard output.
[[noreturn]] void endRun();

// Reports an internal failure (base/failure.h) in the build's format and ends the run with its
// code.
[[noreturn]] void runtimeFailure(int code);

// ---- Build differences that the other subsystems apply ---------------------------------------

// A path taken apart: directory up to its last separator or colon, then name, then extension
// from a point (point included). kavren: last point, no cuts. kavren-dos: first point, name
// cut to 8, extension to 4, directory to 67.
struct PathParts {
  Text directory;
  Text name;
  Text extension;
};
PathParts splitPath(std::string_view path);

// MAXDESCRIPTIONLINES: the default (the largest value of the build's integer) and the value
// stored for a converted 32-bit number (kavren-dos keeps the low 16 bits, read as signed).
std::int32_t defaultMaxDescriptionLines();
std::int32_t storedMaxDescriptionLines(std::int32_t converted);

// The build's executable name, "kavren" or "kavren-dos", for the usage and version texts.
std::string_view programName();

// ---- Standard output ------------------------------------------------------------------------

// Buffered; `writeLine` ends the line with CR LF.
void write(std::string_view text);
void writeLine(std::string_view text);

// ---- Environment and own path ---------------------------------------------------------------

// The value of an environment variable, empty when absent (kavren ignores the name's case).
Text environment(std::string_view name);

// The program's path as invoked, made absolute, links not resolved.
Text ownPath();

// ---- Drives and directories -----------------------------------------------------------------

// Drive numbers: 0 is A. `noDrive` is the host root when no drive holds the start directory.
inline constexpr int noDrive = -1;
int currentDrive();
// Makes the drive current when it exists; otherwise nothing changes.
void selectDrive(int drive);
// The current directory of the current drive: no drive letter, no leading backslash.
Text currentDirectory();
// Results are ignored by every caller, as the run goes on wherever it is.
void changeDirectory(std::string_view path);

// The path as the host spells it: absolute, forward slashes, each existing component as it
// stands on disk. Empty when the path names an unmapped drive.
std::string hostPath(std::string_view path);

// True when the host path holds a character the command interpreter would read as syntax
// (anything but letters, digits, bytes 128 to 255 and / . _ - + , : @ %).
bool holdsCommandSyntax(std::string_view hostPath);

// ---- Directory search -----------------------------------------------------------------------

enum class SearchMask { files, filesAndDirectories };

// One entry as a directory search returns it. Hidden entries (a leading point) and system
// entries (neither a regular file nor a directory, dangling links included) never appear.
struct Match {
  Text name;             // as the search returns it (kavren-dos: the 8.3 name, upper case)
  std::string diskName;  // the entry's name as stored
  bool directory = false;
  bool throughLink = false;  // the entry is a symbolic link (to a file or a directory)
  bool marked = false;       // set for its name by the listing's user: Listing::markName
};

// The visible entries of one directory, read once, in byte order of their names. Answers any
// number of searches in that directory without reading it again.
class Listing {
 public:
  // An unreadable or missing directory gives an empty listing.
  static Listing read(std::string_view directory);

  // Every entry whose name matches the wildcard mask (last component only) under the search
  // mask, in byte order.
  std::vector<Match> matches(std::string_view wildcard, SearchMask mask) const;
  // The same matches, handed to `visit` one by one without copies; the listing must not change
  // meanwhile.
  void forEachMatch(std::string_view wildcard, SearchMask mask,
                    const std::function<void(const Match&)>& visit) const;
  // Whether matches() would return anything; an exact name costs a lookup, not a walk.
  bool anyMatch(std::string_view wildcard, SearchMask mask) const;
  // The entry matches() would return first for a name without wildcards; null when none.
  const Match* exactMatch(std::string_view name, SearchMask mask) const;
  // The name of one of this listing's entries upper-cased, as its lookups compare it.
  std::string_view upperName(const Match& entry) const;
  // Marks the match, one of this listing's entries, and the spellings of its name ignoring case
  // that follow it, the ones a search can show after it; false when it was marked already. A
  // file recorded later under a marked name is marked too.
  bool markName(const Match& match);
  // Records a file that kavren itself created or removed in this directory since the read.
  void recordCreated(std::string_view diskName);
  void recordRemoved(std::string_view diskName);

  // The directory as the host spells it ("" when it could not be resolved).
  const std::string& hostDirectory() const { return hostDirectory_; }
  // The number of visible entries.
  std::size_t size() const { return entries_.size(); }
  // The path to open a match by: `path` (this directory joined with a name equal to the
  // match's ignoring case), or the match's host path when that reaches the same entry and
  // `path` would be searched for letter case again.
  Text pathTo(const Text& path, const Match& match) const;
  // The path to open or create a name by (`path` is this directory joined with it): the host
  // path that resolving `path` reaches, whether the name exists or not, when the listing can
  // tell; else `path`.
  Text pathOf(const Text& path) const;
  // The match's path as the host spells it, for a command that is to read the file.
  std::string hostPathOf(const Match& match) const;

 private:
  void index();
  void indexGroups() const;
  // The name as stored that resolving `written` here reaches ("" for none), when the listing can
  // tell.
  std::optional<std::string_view> reachedBy(std::string_view written) const;
  Text hostPathIfWhole(const Text& path, std::string_view diskName) const;
  // The upper-cased name of an entry: the texts of upperGroups_.
  struct UpperAt {
    const Listing* listing;
    std::string_view operator()(std::size_t position) const {
      return listing->upperNames_[position];
    }
  };
  UpperAt upperAt() const { return {this}; }
  static constexpr std::uint32_t noEntry = UINT32_MAX;
  std::uint32_t firstUpper(std::string_view upper) const;
  const Match* firstAdmitted(std::string_view upper, SearchMask mask) const;
  // The entry's place in entries_; size() for a match that is not one of them.
  std::size_t positionOf(const Match& entry) const;

  std::string hostDirectory_;
  std::vector<Match> entries_;           // sorted by name, then by the name as stored
  std::vector<std::string> upperNames_;  // the entries' names upper-cased, beside entries_
  // Beside entries_: the next entry of the same upper-cased name, in their order.
  mutable std::vector<std::uint32_t> nextSameUpper_;
  // upper-cased name -> the first of its entries
  mutable PositionTable upperGroups_;
  mutable bool groupsStale_ = true;
  bool anyMarked_ = false;
  bool unseenEntries_ = false;  // entries no search shows, hidden ones aside
};

// A directory search for `pattern` (directory + wildcard): every match, in byte order. A
// directory that cannot be read yields none.
std::vector<Match> search(std::string_view pattern, SearchMask mask);

// ---- Files ----------------------------------------------------------------------------------

// Deletes a file; false when it is missing, read-only (owner write bit clear, also for root),
// a directory or cannot be removed.
bool deleteFile(std::string_view path);

// Deletes every spelling of the path's last component in its directory (FILE_ID.DIZ and
// file_id.diz alike); read-only spellings stay.
void deleteEverySpelling(std::string_view path);

// The byte stream under the token reader: read-only, through a 4096-byte buffer. Names are cut
// to 79 characters (kavren-dos) or 255 (kavren). Status 0 while bytes are valid, -2 when it
// could not be opened, -3 after the end, -1 after a read failure; once nonzero it stays and
// every read gives byte 0.
class ByteStream {
 public:
  static constexpr int ok = 0;
  static constexpr int readFailed = -1;
  static constexpr int notOpened = -2;
  static constexpr int pastEnd = -3;

  explicit ByteStream(std::string_view path);
  ~ByteStream();
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  // Once the status is nonzero the buffer stays empty, so only a refill reads it.
  unsigned char readByte() { return position_ < filled_ ? buffer_[position_++] : refill(); }
  // The buffered bytes not read yet, for a reader that scans them in place; skip(n) reads n of
  // them. Empty once the status is nonzero.
  std::string_view buffered() const {
    return {reinterpret_cast<const char*>(buffer_) + position_, filled_ - position_};
  }
  void skip(std::size_t count) { position_ += count; }
  int status() const { return status_; }

 private:
  unsigned char refill();

  int fd_ = -1;
  int status_ = notOpened;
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

// Reads a text file line by line (FILES.BBS, FILE_ID.DIZ): stops at the end or at the first
// Ctrl-Z, skips one LF after a CR. Lines come whole; the caller takes the 255 it tests.
class LineReader {
 public:
  enum class Opened { yes, missing, failed };

  explicit LineReader(std::string_view path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // `missing` when nothing (or a directory) stands at the path; `failed` when a file is there
  // but cannot be opened for reading.
  Opened opened() const { return opened_; }
  // The next line, without its line end; false at the end. A read failure ends the lines and
  // sets failed().
  bool next(std::string& line);
  bool failed() const { return failed_; }
  // The style decided by the first line end seen so far (crlf until one is seen).
  LineStyle style() const { return style_; }
  // Whether the last line read was closed by a line end (false for a last line the file ended).
  bool lastLineEnded() const { return lastLineEnded_; }

 private:
  enum class Stop { carriageReturn, lineFeed, ctrlZ };
  static constexpr std::size_t notSearched = static_cast<std::size_t>(-1);
  bool fill();
  std::size_t nextOf(Stop stop);

  int fd_ = -1;
  Opened opened_ = Opened::missing;
  bool failed_ = false;
  bool ended_ = false;
  bool styleKnown_ = false;
  bool lastLineEnded_ = false;
  LineStyle style_ = LineStyle::crlf;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::array<std::size_t, 3> nextAt_{notSearched, notSearched, notSearched};
  std::unique_ptr<unsigned char[]> buffer_;
};

// A file opened for writing: a new or emptied file, or an existing one opened for appending.
// Each write() is one system write of the whole text, so a kill never leaves part of it.
class OutputFile {
 public:
  // Creates or empties the file; fails on a read-only file or a directory.
  static std::unique_ptr<OutputFile> create(std::string_view path);
  // Opens an existing file for appending, first cutting it at the first Ctrl-Z among its last
  // 128 bytes; fails when it is missing or read-only.
  static std::unique_ptr<OutputFile> append(std::string_view path);

  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all of the text at once or, failing, cuts the file back to its length before the
  // call: an entry reaches the list whole or not at all.
  bool write(std::string_view text);
  // Adds the text to a buffer that goes out in large writes (the rewrite's copied lines);
  // finish() writes the rest. A failure shows in finish().
  void copy(std::string_view text);
  // The file's size and its last byte, for the line-end check before an append.
  std::uint64_t size() const { return size_; }
  int lastByte() const { return lastByte_; }  // -1 for an empty file
  // Writes what copy() buffered, flushes to disk and closes; false when any of it failed.
  bool finish();

 private:
  OutputFile(int fd, std::uint64_t size, int lastByte);
  bool flushCopied();

  int fd_;
  std::uint64_t size_;
  int lastByte_;
  bool copyFailed_ = false;
  std::string copied_;
};

// Replaces `target` by `replacement` in one atomic rename after the replacement was flushed;
// the target keeps its on-disk name and its permission bits. Fails, leaving both, when the
// target is read-only or the rename fails.
bool replaceFile(std::string_view replacement, std::string_view target);

// ---- Locks ----------------------------------------------------------------------------------

// An advisory lock on a directory, held while the object lives, so that kavren runs started at
// once on the same board take turns with it. The wait ends at Ctrl-C in the build that ends on
// it. A directory that cannot be locked is used unlocked; one this run already holds is not
// locked again.
class DirectoryLock {
 public:
  explicit DirectoryLock(std::string_view directory);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  std::intptr_t held_ = -1;  // the host's descriptor or handle of the lock, -1 when none
};

// ---- Running commands -----------------------------------------------------------------------

// Runs the command interpreter with a DOS-style argument text (" /c " command " > nul") and
// waits for it. 0 when it started, else the system's error number (2 when the interpreter path
// is empty or names nothing). Standard output is flushed first.
int runCommand(std::string_view interpreter, std::string_view argumentText);

}  // namespace kavren::platform
