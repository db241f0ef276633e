#pragma once

#include <optional>
#include <string_view>

namespace kavren {

// The file an entry line names: the text before its first blank (a tab is part of the name).
// Empty and blank-led lines continue the entry before them.
inline std::optional<std::string_view> entryName(std::string_view line) {
  if (line.empty() || line.front() == ' ') return std::nullopt;
  return line.substr(0, line.find(' '));
}

// A name with a blank or a control byte would not read back as the same name, and one with a
// backslash or a colon would be taken apart as a path.
inline bool canBeListed(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '\\' || c == ':') return false;
  }
  return true;
}

}  // namespace kavren
