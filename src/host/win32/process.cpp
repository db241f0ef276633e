// Running the command interpreter for an archiver on Windows: COMSPEC started with the
// DOS-style argument text as it stands, " /c COMMAND > nul".

#include "host/process.h"
#include "host/native.h"
#include "host/runtime.h"
#include "host/win32/win32_host.h"

namespace kavren::host {

namespace {

// The interpreter's path as the first word of its command line.
std::string commandLineOf(const std::string& program, std::string_view argumentText) {
  const bool quoted = program.find_first_of(" \t") != std::string::npos;
  std::string line = quoted ? "\"" + program + "\"" : program;
  return line.append(argumentText);
}

// The archiver reads the nul device: one that asks a question must not hold up the run.
HANDLE inheritableNul() {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  return CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                     OPEN_EXISTING, 0, nullptr);
}

HANDLE inheritable(DWORD stream) {
  HANDLE handle = GetStdHandle(stream);
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

}  // namespace

namespace native {

Result<CommandRun> runInterpreter(std::string program, std::string_view argumentText,
                                  const CommandPlace& place) {
  std::string commandLine = commandLineOf(program, argumentText);
  const std::string directory(place.directory);

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritableNul();
  startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = inheritable(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child = {};
  // Started suspended inside a job, so that everything it starts can be ended with it.
  const bool started =
      CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                     nullptr, directory.empty() ? nullptr : directory.c_str(), &startup,
                     &child) != 0;
  const Failure failure = started ? Failure{} : win32::lastFailure();
  if (startup.hStdInput != INVALID_HANDLE_VALUE) CloseHandle(startup.hStdInput);
  if (!started) return failure;
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job != nullptr) {
    // Should the run itself end first, the system ends the job's processes as it closes the job.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    AssignProcessToJobObject(job, child.hProcess);
  }
  ResumeThread(child.hThread);
  const DWORD wait = place.timeLimit == 0 ? INFINITE : place.timeLimit * 1000;
  const bool timedOut = WaitForSingleObject(child.hProcess, wait) == WAIT_TIMEOUT;
  if (timedOut && job == nullptr) TerminateProcess(child.hProcess, 1);
  // Whatever the command left running goes with it.
  if (job != nullptr) {
    TerminateJobObject(job, 1);
    CloseHandle(job);
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(child.hProcess, &exitCode);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return CommandRun{timedOut ? CommandEnd::timedOut : CommandEnd::finished,
                    static_cast<int>(exitCode)};
}

}  // namespace native

bool commandNotFound(int exitStatus) {
  return exitStatus == 9009;
}

Text commandInterpreter() {
  return environment("COMSPEC");
}

bool programFound(std::string_view program) {
  const std::string name(program);
  char found[MAX_PATH];
  return SearchPathA(nullptr, name.c_str(), ".exe", MAX_PATH, found, nullptr) != 0;
}

}  // namespace kavren::host
