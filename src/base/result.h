#pragma once

// The one way a fallible operation reports back: its value, or a failure that carries the
// system's error number (errno; the Windows host maps its own codes onto the same numbers), so
// that whoever decides what to do can also say why.

#include <utility>
#include <variant>

namespace kavren {

struct Failure {
  int error = 0;  // the system's error number
};

// `Fault` is Failure, or a record that says more about it for whoever ends the run.
template <class Value, class Fault = Failure>
class [[nodiscard]] Result {
 public:
  Result(Value value) : state_(std::move(value)) {}      // NOLINT: a value is a success
  Result(Fault failure) : state_(std::move(failure)) {}  // NOLINT: so is a failure a result

  explicit operator bool() const { return state_.index() == 0; }
  Value& operator*() { return std::get<0>(state_); }
  const Value& operator*() const { return std::get<0>(state_); }
  Value* operator->() { return &std::get<0>(state_); }
  const Value* operator->() const { return &std::get<0>(state_); }
  // Only for a result that holds no value.
  const Fault& failure() const { return std::get<1>(state_); }

 private:
  std::variant<Value, Fault> state_;
};

// The result of an operation that gives nothing back but may fail.
using Done = Result<std::monostate>;
inline Done done() {
  return std::monostate{};
}

}  // namespace kavren
