// The start of the run on Windows, stops by console event, the writes of standard output, the
// environment and the program's own path.

#include <csignal>
#include <cstdlib>
#include <new>

#include "base/failure.h"
#include "host/native.h"
#include "host/runtime.h"
#include "host/win32/win32_host.h"

namespace kavren::host {

namespace {

// The signal that a console event stands for, noted for the next host call; 0 while none came.
volatile LONG stopSignal = 0;
std::string ownPathAtStart;

// Ctrl-C and Ctrl-Break stand for SIGINT; a closed console, a logoff or a shutdown for SIGTERM,
// which Windows gives a few seconds before it ends the process.
BOOL WINAPI onConsoleControl(DWORD event) {
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  InterlockedExchange(&stopSignal, interrupt ? SIGINT : SIGTERM);
  return TRUE;
}

void noMemory() {
  runtimeFailure(failureNoMemory);
}

std::string modulePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

bool sameFile(HANDLE one, HANDLE other) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  return GetFileInformationByHandle(one, &first) != 0 &&
         GetFileInformationByHandle(other, &second) != 0 &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

namespace native {

// A process has one console; Windows has no journal.
StandardStreams standardStreams() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  const bool console =
      GetFileType(output) == FILE_TYPE_CHAR && GetFileType(error) == FILE_TYPE_CHAR;
  return {console || sameFile(output, error), false, false};
}

void checkInterrupt() {
  if (stopSignal != 0) stopBySignal(static_cast<int>(stopSignal), SIGINT);
}

void writeAll(int stream, std::string_view bytes) {
  HANDLE handle = GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    DWORD written = 0;
    if (WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) == 0 ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

}  // namespace native

// The own path is the executable's, as the system knows it; the name it was invoked by may
// lack the directory and the extension.
void start(const char*) {
  ownPathAtStart = modulePath();
  // Disk errors fail the call rather than ask the user.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::set_new_handler(noMemory);
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
  native::startOutput(GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR);
}

// Windows itself finds variables without regard to the name's case.
Text environment(std::string_view name) {
  native::checkInterrupt();
  const std::string wanted(name);
  std::string value(Text::limit + 1, '\0');
  DWORD length =
      GetEnvironmentVariableA(wanted.c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (length >= value.size()) {
    value.resize(length);
    length = GetEnvironmentVariableA(wanted.c_str(), value.data(), length);
  }
  value.resize(length < value.size() ? length : 0);
  return Text(value);
}

Text ownPath() {
  native::checkInterrupt();
  return Text(ownPathAtStart);
}

}  // namespace kavren::host
