// Running the command interpreter for an archiver, with the DOS-style argument text
// " /c COMMAND > nul" mapped onto a POSIX shell's -c.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/native.h"
#include "host/posix/posix_host.h"
#include "host/process.h"
#include "host/runtime.h"

extern char** environ;

namespace kavren::host {

namespace {

constexpr std::string_view commandStart = " /c ";
constexpr std::string_view discardOutput = " > nul";

std::string shellCommand(std::string_view argumentText) {
  if (argumentText.starts_with(commandStart)) argumentText.remove_prefix(commandStart.size());
  if (argumentText.ends_with(discardOutput)) argumentText.remove_suffix(discardOutput.size());
  return std::string(argumentText) + " > /dev/null";
}

double secondsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Whether the child has ended, left unreaped: while it stands as a zombie its process group
// cannot be taken over by another process.
bool ended(pid_t child) {
  siginfo_t info{};
  const int waited = native::retryInterrupted(
      [&] { return waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT); });
  return waited != 0 || info.si_pid == child;
}

#ifdef __linux__
// The processes whose parent is this run, from their /proc/PID/stat: "PID (NAME) STATE PPID ...",
// where the name may hold anything.
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return found;
  const std::string self = std::to_string(getpid());
  while (const dirent* entry = readdir(processes)) {
    const std::string name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat;
    std::getline(std::ifstream("/proc/" + name + "/stat"), stat);
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) continue;
    std::string state;
    std::string parent;
    std::istringstream(stat.substr(nameEnd + 1)) >> state >> parent;
    if (parent == self) found.push_back(std::stoi(name));
  }
  closedir(processes);
  return found;
}

// Whether the run has a child, ended or not.
bool anyChild() {
  siginfo_t info{};
  return native::retryInterrupted(
             [&] { return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT); }) == 0;
}
#endif

// Ends and reaps what the command started outside its group: as the run's subreaper, the orphans
// of its processes come to the run, and so do theirs as each is ended.
void endDescendants() {
#ifdef __linux__
  while (anyChild()) {
    const std::vector<pid_t> left = children();
    if (left.empty()) break;  // none that /proc shows
    for (const pid_t process : left) kill(process, SIGKILL);
    for (const pid_t process : left) {
      native::retryInterrupted([&] { return waitpid(process, nullptr, 0); });
    }
  }
#endif
}

// Ends whatever the command left running, then reaps the command: its exit status, or 128 + the
// signal that ended it, as a shell gives it.
int endGroup(pid_t child) {
  killpg(child, SIGKILL);
  int status = 0;
  native::retryInterrupted([&] { return waitpid(child, &status, 0); });
  endDescendants();
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A descriptor that turns readable when the child ends (Linux's pidfd), or -1 where the host
// has none: then the wait sleeps in growing steps, which an archiver of a few milliseconds pays
// for with up to as much again.
int endNotice([[maybe_unused]] pid_t child) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
  return -1;
#endif
}

// Waits for the child up to the time limit, looking at Ctrl-C and the limit at least every
// 50 ms; Ctrl-C in the build that ends on it ends the command first, which the terminal's Ctrl-C
// no longer reaches in its own group.
CommandRun awaitEnd(pid_t child, std::uint32_t timeLimit) {
  constexpr long mostPause = 50'000'000;
  const double deadline = secondsNow() + timeLimit;
  const int notice = endNotice(child);
  long pause = notice >= 0 ? mostPause : 1'000'000;
  CommandEnd end = CommandEnd::finished;
  while (!ended(child)) {
    if (native::interruptPending()) {
      endGroup(child);
      native::checkInterrupt();
    }
    if (timeLimit != 0 && secondsNow() >= deadline) {
      end = CommandEnd::timedOut;
      break;
    }
    if (notice >= 0) {
      pollfd watched{notice, POLLIN, 0};
      poll(&watched, 1, static_cast<int>(pause / 1'000'000));
    } else {
      const timespec step{0, pause};
      nanosleep(&step, nullptr);
      pause = std::min(pause * 2, mostPause);
    }
  }
  if (notice >= 0) close(notice);
  return {end, endGroup(child)};
}

// While a command runs, the run takes in the orphans of its processes where the host can
// (Linux), so that a descendant that left the command's process group can still be ended;
// elsewhere the group is all that is ended. Between commands the run takes in none: a process
// of the run's own that is meant to be no child of it stays none.
void takeInOrphans(bool takeIn) {
#ifdef __linux__
  prctl(PR_SET_CHILD_SUBREAPER, takeIn ? 1 : 0);
#else
  static_cast<void>(takeIn);
#endif
}

// Starts the command with the file-size limit: a spawn takes the limits of the process that
// starts it, and has no way to set one of its own.
int spawnLimited(pid_t& child, const std::string& program,
                 const posix_spawn_file_actions_t& actions, const posix_spawnattr_t& attributes,
                 char* const argv[]) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, archiverFileSizeLimit);
  setrlimit(RLIMIT_FSIZE, &lowered);
  const int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
  setrlimit(RLIMIT_FSIZE, &saved);
  return failed;
}

}  // namespace

namespace native {

Result<CommandRun> runInterpreter(std::string program, std::string_view argumentText,
                                  const CommandPlace& place) {
  std::string command = shellCommand(argumentText);
  std::string option = "-c";
  char* argv[] = {program.data(), option.data(), command.data(), nullptr};
  const std::string directory(place.directory);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An archiver that asks a question must not hold up the maintenance run.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGXFSZ);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A group of its own, so that all it starts can be ended with it.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  takeInOrphans(true);
  pid_t child = 0;
  const int failed = spawnLimited(child, program, actions, attributes, argv);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    takeInOrphans(false);
    return Failure{failed};
  }
  const CommandRun end = awaitEnd(child, place.timeLimit);
  takeInOrphans(false);
  // The archiver wrote files, and may have set a directory's time back as it did.
  forgetDirectoryNames();
  return end;
}

}  // namespace native

bool commandNotFound(int exitStatus) {
  return exitStatus == 126 || exitStatus == 127;
}

Text commandInterpreter() {
  const Text comspec = environment("COMSPEC");
  return comspec.empty() ? Text("/bin/sh") : comspec;
}

bool programFound(std::string_view program) {
  const char* searchPath = std::getenv("PATH");
  char directory[4096];
  const std::string found =
      native::locateProgram(program, searchPath == nullptr ? "" : searchPath,
                            getcwd(directory, sizeof directory) == nullptr ? "/" : directory);
  return !found.empty() && access(found.c_str(), X_OK) == 0;
}

}  // namespace kavren::host
