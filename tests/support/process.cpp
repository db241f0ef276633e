// Test support on POSIX hosts: runs of the built executables in a process of their own.

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scratch.h"

extern char** environ;

namespace kavren::testing {

namespace {

std::string drain(int fd) {
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
  close(fd);
  return bytes;
}

std::vector<std::string> environmentOf(const RunOptions& options) {
  std::vector<std::string> env;
  // The sanitizer build's settings reach the executables under test as well.
  for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(keep)) env.push_back(std::string(keep) + "=" + value);
  }
  for (const auto& [name, value] : options.environment) {
    const std::string assignment = name + "=";
    std::erase_if(env, [&assignment](const std::string& e) { return e.rfind(assignment, 0) == 0; });
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

// Forks and runs the executable with the output on the two descriptors.
pid_t start(const std::string& executable, const RunOptions& options, int out, int err) {
  std::vector<std::string> env = environmentOf(options);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string argv0 = options.argv0.empty() ? executable : options.argv0;
  std::vector<std::string> arguments = options.arguments;
  std::vector<char*> argv{argv0.data()};
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  // Both sides set the group, so that it stands before either goes on.
  if (child != 0) {
    setpgid(child, child);
    return child;
  }
  setpgid(0, 0);
  dup2(out, 1);
  dup2(err, 2);
  int nullIn = open("/dev/null", O_RDONLY);
  dup2(nullIn, 0);
  if (options.fileSizeLimit) {
    const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  }
  if (options.addressSpaceLimit) {
    const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
  }
  if (options.user && (setgroups(0, nullptr) != 0 || setgid(options.user->group) != 0 ||
                       setuid(options.user->id) != 0)) {
    _exit(125);
  }
  if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
  execve(executable.c_str(), argv.data(), envp.data());
  _exit(127);
}

}  // namespace

RunResult run(const std::string& executable, const RunOptions& options) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_t child = start(executable, options, out[1], err[1]);
  close(out[1]);
  close(err[1]);
  RunResult result;
  // Standard error is small; read it after standard output so neither pipe blocks for long.
  result.out = drain(out[0]);
  result.err = drain(err[0]);
  result.status = finish(child);
  return result;
}

int launch(const std::string& executable, const RunOptions& options, const std::string& output) {
  int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) throw std::runtime_error("cannot write " + output);
  pid_t child = start(executable, options, out, out);
  close(out);
  return child;
}

int finish(int process) {
  int status = 0;
  waitpid(process, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool shell(const std::string& command) {
  return std::system(("{ " + command + "\n} >/dev/null 2>&1").c_str()) == 0;
}

bool toolPresent(const std::string& tool) {
  return shell("command -v " + tool);
}

}  // namespace kavren::testing
