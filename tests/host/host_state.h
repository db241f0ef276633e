#pragma once

// Test support for the host layer's tests: the working directory, environment variables and the
// drive map as a test changes them, put back when it ends.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "host/posix/posix_host.h"

namespace kavren::testing {

class HostState {
 public:
  HostState() : directory_(std::filesystem::current_path()) {}
  ~HostState() {
    std::filesystem::current_path(directory_);
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    host::native::readDriveMap();
  }
  HostState(const HostState&) = delete;
  HostState& operator=(const HostState&) = delete;

  void set(const std::string& name, const std::string& value) {
    remember(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    unsetenv(name.c_str());
  }
  // Starts the drive map afresh in the directory, as kavren does when started there.
  void startIn(const std::string& directory) {
    std::filesystem::current_path(directory);
    host::native::readDriveMap();
  }

 private:
  void remember(const std::string& name) {
    if (saved_.count(name) != 0) return;
    const char* value = getenv(name.c_str());
    saved_[name] = value == nullptr ? std::nullopt : std::optional<std::string>(value);
  }

  std::filesystem::path directory_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// The process's working directory as the host reports it.
inline std::string workingDirectory() {
  return std::filesystem::current_path().string();
}

}  // namespace kavren::testing
