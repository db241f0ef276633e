#pragma once

// Test support: scratch directories on the real disk, file bytes in and out, and runs of the
// built executables with a chosen working directory and environment.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavren::testing {

// A fresh directory under the system's temporary directory, removed when the test passed and
// kept (its path printed) when it failed.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

// Writes the bytes, creating missing parent directories.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
void makeDirectories(const std::string& path);
// Every file and link under the directory with its bytes or target: the board as it stands.
std::map<std::string, std::string> snapshot(const std::string& directory);

struct RunResult {
  int status = -1;  // the exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string workingDirectory = {};
  // Variables to set on top of a clean environment (PATH, HOME and the sanitizer options
  // kept); nullopt unsets.
  std::map<std::string, std::optional<std::string>> environment = {};
  std::string argv0 = {};  // defaults to the executable's path
  // RLIMIT_FSIZE of the run in bytes, standing for a full disk; none by default.
  std::optional<unsigned long> fileSizeLimit = std::nullopt;
  // RLIMIT_AS of the run in bytes, for showing that memory stays flat; none by default.
  std::optional<unsigned long> addressSpaceLimit = std::nullopt;
  std::vector<std::string> arguments = {};  // after argv0
  // The user and group the run is made as, with no other groups (only root may choose them);
  // the tests' own by default.
  struct User {
    unsigned id;
    unsigned group;
  };
  std::optional<User> user = std::nullopt;
};

// Runs the executable and waits for it. The runs are made on POSIX hosts only.
RunResult run(const std::string& executable, const RunOptions& options);

// Runs the command with /bin/sh, the output it does not send elsewhere dropped: whether it
// exited with status 0.
bool shell(const std::string& command);
// Whether the search path holds the program.
bool toolPresent(const std::string& tool);

// Starts the executable in a process group of its own, its standard output and error going to
// the file, and returns at once: for runs side by side, and for kills that take its archivers
// with it.
int launch(const std::string& executable, const RunOptions& options,
           const std::string& output = "/dev/null");
// Waits for a launched run: its exit status, or 128 + signal.
int finish(int process);

// The two built executables.
std::string kavrenExe();
std::string kavrenDosExe();
// A test's name for the executable it runs, the first of the two being kavren: for suites
// instantiated with both.
std::string executableName(std::size_t index);

// Standard output lines joined with CR LF, each line ended: what kavren's screen looks like.
std::string crlfLines(const std::vector<std::string>& lines);

// What a run did, as the line that ends its output counts it.
struct RunCounts {
  int areas = 0;
  int entries = 0;
  int dropped = 0;
  int passedOver = 0;
  int errors = 0;
};
// That line, without its line end (no TIC or DSC deleted).
std::string summaryLine(const RunCounts& counts);

// A name followed by a number ("F" and 12 give "F12"), built in place: GCC 12 in release mode
// takes `"F" + std::to_string(12)` for an overlapping copy and warns.
std::string numbered(std::string_view prefix, long number, std::string_view suffix = "");

// A file name in the 12-character name column of a list entry or a screen line, blank-padded;
// a longer name as it is.
std::string nameColumn(const std::string& name);

// The three-line start banner, CR LF ended.
std::string banner();

}  // namespace kavren::testing
