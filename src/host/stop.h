#pragma once

// What a run stopped by a signal removes before it ends: its private directories and the
// temporary files it is writing, each registered while it stands.

#include <cstddef>
#include <functional>
#include <string>

namespace kavren::host {

// A registered removal, forgotten when the token goes; an empty token forgets nothing.
class RemovalAtStop {
 public:
  RemovalAtStop() = default;
  explicit RemovalAtStop(std::size_t id) : id_(id) {}
  RemovalAtStop(RemovalAtStop&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  RemovalAtStop& operator=(RemovalAtStop&& other) noexcept;
  RemovalAtStop(const RemovalAtStop&) = delete;
  RemovalAtStop& operator=(const RemovalAtStop&) = delete;
  ~RemovalAtStop();

 private:
  std::size_t id_ = 0;
};

// Registers `removal` to be made at a stop, after every removal registered later.
[[nodiscard]] RemovalAtStop removeAtStop(std::function<void()> removal);
// Registers the file at the host path to be deleted at a stop; in a preview, which makes no
// file, nothing.
[[nodiscard]] RemovalAtStop removeAtStop(std::string hostPath);

}  // namespace kavren::host
