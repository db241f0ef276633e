#pragma once

// The Win32 host code that the win32_*.cpp files share among themselves.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "host/directory.h"

namespace kavren::host::win32 {

// A system error code (GetLastError's) as the errno number that the host layer reports.
int errorNumber(DWORD error);
inline Failure lastFailure() {
  return Failure{errorNumber(GetLastError())};
}

// The attributes of what stands at the host path; INVALID_FILE_ATTRIBUTES when nothing does.
DWORD attributesOf(const std::string& hostPath);
inline bool isDirectory(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens a file with every sharing mode, so that it can be written to and replaced while a
// reader still holds it. Not inherited by the archivers.
HANDLE openFile(const std::string& hostPath, DWORD access, DWORD disposition);

// The host layer's file objects keep a C run-time descriptor: the handle is handed over to it
// (and closed when that fails), taken back for each call and closed with native::closeFile.
Result<int> adopt(HANDLE handle);
HANDLE handleOf(int descriptor);

// The host path of the file under `name` in the directory; empty when the directory has none.
std::string pathIn(const Directory& directory, std::string_view name);

// Reads on from where the last read ended; false when the system call fails.
bool readNext(int descriptor, void* buffer, std::size_t size, DWORD& got);

}  // namespace kavren::host::win32
