#pragma once

#include <cstddef>
#include <string>

namespace kavren {

// What a run did, for the line that ends its output.
struct RunSummary {
  std::size_t areas = 0;    // handled
  std::size_t entered = 0;  // new entries that reached a list
  std::size_t dropped = 0;  // entries of missing files taken off a list
  std::size_t ticsDeleted = 0;
  std::size_t dscsDeleted = 0;
  std::size_t passedOver = 0;  // areas that could not be handled
  std::size_t errors = 0;      // the other lines on standard error
};

// "Done: 12 areas, 15 new entries, 248 dropped, 3 TIC's and 2 DSC's deleted, 1 area passed
// over, 0 errors"
std::string summaryLine(const RunSummary& summary);

}  // namespace kavren
