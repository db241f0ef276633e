/*
 * Words the counts of a run as one line, singular or plural where the number decides.
 */
#include "run/summary.h"

#include <string_view>

namespace kavren {

namespace {

// Only exactly 1 takes the singular: 0 gives "0 errors".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string summaryLine(const RunSummary& summary) {
  // Dropped entries and deleted files read alike for any count, so they bypass counted().
  return "Done: " + counted(summary.areas, "area", "areas") + ", " +
         counted(summary.entered, "new entry", "new entries") + ", " +
         std::to_string(summary.dropped) + " dropped, " + std::to_string(summary.ticsDeleted) +
         " TIC's and " + std::to_string(summary.dscsDeleted) + " DSC's deleted, " +
         counted(summary.passedOver, "area", "areas") + " passed over, " +
         counted(summary.errors, "error", "errors");
}

}  // namespace kavren
