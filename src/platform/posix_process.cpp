// Running the command interpreter for an archiver, with the DOS-style argument text
// " /c COMMAND > nul" mapped onto a POSIX shell's -c.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/build.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/posix_host.h"
#include "platform/process.h"

extern char** environ;

namespace kavren::platform {

namespace {

constexpr std::string_view commandStart = " /c ";
constexpr std::string_view discardOutput = " > nul";

std::string shellCommand(std::string_view argumentText) {
  argumentText = argumentText.substr(0, build::commandTextLimit());
  if (argumentText.starts_with(commandStart)) argumentText.remove_prefix(commandStart.size());
  if (argumentText.ends_with(discardOutput)) argumentText.remove_suffix(discardOutput.size());
  return std::string(argumentText) + " > /dev/null";
}

}  // namespace

Done runCommand(std::string_view interpreter, std::string_view argumentText) {
  host::flushOutput();
  std::string program = interpreter.empty() ? std::string() : hostPath(interpreter);
  if (program.empty()) return Failure{ENOENT};
  std::string command = shellCommand(argumentText);
  std::string option = "-c";
  char* argv[] = {program.data(), option.data(), command.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An archiver that asks a question must not hold up the maintenance run.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGXFSZ);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return Failure{failed};
  int status = 0;
  host::retryInterrupted([&] { return waitpid(child, &status, 0); });
  // The archiver wrote files, and may have set a directory's time back as it did.
  host::forgetDirectoryNames();
  host::forgetSearchedDirectory();
  host::checkInterrupt();
  return done();
}

bool programFound(std::string_view program) {
  const char* searchPath = std::getenv("PATH");
  char directory[4096];
  const std::string found =
      host::locateProgram(program, searchPath == nullptr ? "" : searchPath,
                          getcwd(directory, sizeof directory) == nullptr ? "/" : directory);
  return !found.empty() && access(found.c_str(), X_OK) == 0;
}

}  // namespace kavren::platform
