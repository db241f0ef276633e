#pragma once

#include <cstddef>

namespace kavren {

// Internal failures, reported in the build's format and ending the run with the code.
inline constexpr int failureNoMemory = 203;
inline constexpr int failureBadIndex = 213;
inline constexpr int failureCollectionFull = 214;

// How the collections below every layer end the run and how many items they may hold: the
// build installs its report and its limit (kavren-dos: 16380) before main. Until then a failure
// aborts and nothing is limited.
struct FailureHandling {
  void (*report)(int code) = nullptr;  // does not return
  std::size_t itemLimit = static_cast<std::size_t>(-1);
};
void installFailureHandling(FailureHandling installed);

[[noreturn]] void internalFailure(int code);

// Called before a collection that holds `count` items takes one more: failure 214 at the limit.
void admitItem(std::size_t count);
// The most items a collection may hold: what outside input is cut to, so that it never fails.
std::size_t collectionLimit();

}  // namespace kavren
