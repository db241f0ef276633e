// The removals a stop makes, shared by every host.

#include "host/stop.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "host/build.h"
#include "host/native.h"
#include "host/runtime.h"

namespace kavren::host {

namespace {

// By id, which grows: the newest removal is the last.
std::map<std::size_t, std::function<void()>>& registered() {
  static std::map<std::size_t, std::function<void()>> removals;
  return removals;
}

void forget(std::size_t id) {
  if (id != 0) registered().erase(id);
}

}  // namespace

RemovalAtStop& RemovalAtStop::operator=(RemovalAtStop&& other) noexcept {
  if (this != &other) {
    forget(id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

RemovalAtStop::~RemovalAtStop() {
  forget(id_);
}

RemovalAtStop removeAtStop(std::function<void()> removal) {
  static std::size_t lastId = 0;
  registered().emplace(++lastId, std::move(removal));
  return RemovalAtStop(lastId);
}

RemovalAtStop removeAtStop(std::string hostPath) {
  if (native::previewing()) return {};  // a preview made no file there
  return removeAtStop([path = std::move(hostPath)] { std::remove(path.c_str()); });
}

namespace native {

void stopBySignal(int signal, int interrupt) {
  static bool stopping = false;  // the writes below look at the signal again
  if (stopping) return;
  stopping = true;
  auto& removals = registered();
  // A file inside a private directory goes before the directory.
  while (!removals.empty()) {
    const auto newest = std::prev(removals.end());
    const std::function<void()> removal = std::move(newest->second);
    removals.erase(newest);
    removal();
  }
  flushOutput();
  if (signal == interrupt && build::interruptEndsRun()) std::_Exit(255);
  writeErrorLine("Stopped by signal " + std::to_string(signal));
  flushOutput();
  std::_Exit(128 + signal);
}

}  // namespace native

}  // namespace kavren::host
