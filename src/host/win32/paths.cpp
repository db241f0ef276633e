// Drives and directories on Windows: the system's current drive, the current directory of each
// drive as cmd.exe keeps it (the "=X:" variables), and kavren's paths made full by the system.

#include <algorithm>
#include <string>

#include "base/path.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/win32/win32_host.h"

namespace kavren::host {

namespace {

constexpr int letters = 26;

bool driveExists(int drive) {
  return drive >= 0 && drive < letters && ((GetLogicalDrives() >> drive) & 1) != 0;
}

// The drive that "X:" at the start of the path names; noDrive without one.
int driveNamed(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return noDrive;
  const char letter = upperCase(path[0]);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : noDrive;
}

std::string workingDirectory() {
  std::string directory(MAX_PATH, '\0');
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
  if (length >= directory.size()) {
    directory.resize(length);
    length = GetCurrentDirectoryA(length, directory.data());
  }
  directory.resize(length);
  return directory;
}

// The system's full path: "X:rest" from drive X's current directory, "\rest" from the current
// drive's root; trailing separators dropped except at a root.
std::string fullPath(const std::string& path) {
  std::string full(MAX_PATH, '\0');
  DWORD length =
      GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameA(path.c_str(), length, full.data(), nullptr);
  }
  full.resize(length);
  while (full.size() > 3 && isSeparator(full.back())) full.pop_back();
  return full;
}

// The last component as it stands on disk, when it exists: the name a rewrite keeps.
std::string spelledAsStored(std::string full) {
  const std::size_t name = full.find_last_of('\\') + 1;
  if (name == full.size() || full.find_first_of("*?", name) != std::string::npos) return full;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(full.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return full;
  FindClose(search);
  full.resize(name);
  return full.append(found.cFileName);
}

// The variable under which Windows keeps a drive's current directory while another is current.
std::string driveVariable(int drive) {
  return std::string("=") + static_cast<char>('A' + drive) + ":";
}

}  // namespace

namespace native {

std::string joinHost(std::string_view directory, std::string_view name) {
  return joinPath(std::string(directory), name, '\\');
}

// Inside double quotes cmd.exe still expands %NAME% and a " ends the quotes.
std::string_view commandSyntax() {
  return std::string_view("%\"\0", 3);
}

}  // namespace native

int currentDrive() {
  native::checkInterrupt();
  return driveNamed(workingDirectory());
}

// The drive's current directory is the one its variable records, else its root.
void selectDrive(int drive) {
  native::checkInterrupt();
  if (!driveExists(drive)) return;
  if (const int left = currentDrive(); left != noDrive) {
    SetEnvironmentVariableA(driveVariable(left).c_str(), workingDirectory().c_str());
  }
  const std::string root = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  if (SetCurrentDirectoryA(fullPath(root.substr(0, 2)).c_str()) == 0) {
    SetCurrentDirectoryA(root.c_str());
  }
}

// A directory under no drive (a network share) keeps one leading backslash, so that the
// return to it, from the root, reaches it again.
Text currentDirectory() {
  native::checkInterrupt();
  const std::string directory = workingDirectory();
  if (driveNamed(directory) == noDrive) return Text(std::string_view(directory).substr(1));
  return Text(std::string_view(directory).substr(std::min<std::size_t>(3, directory.size())));
}

void changeDirectory(std::string_view path) {
  native::checkInterrupt();
  const std::string target = hostPath(path);
  if (!win32::isDirectory(win32::attributesOf(target))) return;
  const int drive = driveNamed(target);
  if (drive == noDrive || drive == currentDrive()) {
    if (SetCurrentDirectoryA(target.c_str()) == 0) return;
  }
  if (drive != noDrive) SetEnvironmentVariableA(driveVariable(drive).c_str(), target.c_str());
}

// Windows finds every name without regard to case itself; only the last component is looked
// up, for its stored spelling.
std::string hostPath(std::string_view path) {
  native::checkInterrupt();
  const std::string_view cut = native::cutName(path);
  std::string native(cut.empty() ? std::string_view(".") : cut);
  std::replace(native.begin(), native.end(), '/', '\\');
  const int drive = driveNamed(native);
  if (drive != noDrive && !driveExists(drive)) return {};
  return spelledAsStored(fullPath(native));
}

// holdsCommandSyntax keeps a path with a " out of any command.
std::string commandArgument(std::string_view hostPath) {
  return "\"" + std::string(hostPath) + "\"";
}

}  // namespace kavren::host
