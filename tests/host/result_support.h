#pragma once

// Test support for the host layer's results.

#include <memory>
#include <utility>

#include "base/result.h"
#include "host/files.h"

namespace kavren::testing {

// The error number a result failed with; 0 for a success.
template <class Value>
int errorOf(const Result<Value>& result) {
  return result ? 0 : result.failure().error;
}

// The file that a create or append opened; null when it failed.
inline std::unique_ptr<host::OutputFile> openedFile(
    Result<std::unique_ptr<host::OutputFile>> result) {
  return result ? std::move(*result) : nullptr;
}

}  // namespace kavren::testing
