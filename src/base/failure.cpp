/*
 * One process-wide record supplies the limit admitItem checks and the report internalFailure
 * calls.
 */
#include "base/failure.h"

#include <cstdlib>

namespace kavren {

namespace {

FailureHandling handling;

}  // namespace

void installFailureHandling(FailureHandling installed) {
  handling = installed;
}

void internalFailure(int code) {
  if (handling.report != nullptr) handling.report(code);
  // Reached when no report is installed or one returns, which keeps the noreturn promise.
  std::abort();
}

void admitItem(std::size_t count) {
  if (count >= handling.itemLimit) internalFailure(failureCollectionFull);
}

std::size_t collectionLimit() {
  return handling.itemLimit;
}

}  // namespace kavren
