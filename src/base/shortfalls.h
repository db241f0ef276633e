#pragma once

// What a run that went through could not do (an entry not written, an archiver that could not
// run, announcements left for the next run): each phase adds its own, and the run ends with a
// status that says so.

#include <string>
#include <utility>
#include <vector>

namespace kavren {

class Shortfalls {
 public:
  // One line for standard error that says what could not be done and why.
  void add(std::string line) { lines_.push_back(std::move(line)); }

  bool any() const { return !lines_.empty(); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace kavren
