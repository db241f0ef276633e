#pragma once

// Test support for the Win32 host's tests: attributes set on scratch files, and the native
// spelling of a scratch path.

#include <windows.h>

#include <algorithm>
#include <string>

namespace kavren::testing {

inline void addAttributes(const std::string& path, DWORD attributes) {
  SetFileAttributesA(path.c_str(), GetFileAttributesA(path.c_str()) | attributes);
}

inline std::string backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace kavren::testing
