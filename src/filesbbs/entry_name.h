#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavren {

// The file an entry line names: the text before its first blank (a tab is part of the name),
// or, on a line that begins with a double quote, the text up to the next one ("Game Manual.pdf"
// as newer board software writes long names; no host's file name holds a double quote). Empty
// and blank-led lines continue the entry before them.
inline std::optional<std::string_view> entryName(std::string_view line) {
  if (line.empty() || line.front() == ' ') return std::nullopt;
  if (line.front() == '"') {
    const std::size_t closing = line.find('"', 1);
    if (closing != std::string_view::npos && closing > 1) return line.substr(1, closing - 1);
  }
  return line.substr(0, line.find(' '));
}

// A name with a double quote or a control byte would not read back as the same name, one with
// a backslash or a colon would be taken apart as a path, and one with a wildcard would match
// other files and outlive its own. A blank is quoted.
inline bool canBeListed(std::string_view name) {
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < ' ' || byte == 127 || c == '"' || c == '\\' || c == ':' || c == '*' || c == '?') {
      return false;
    }
  }
  return !name.empty();
}

// The name as an entry line writes it, for entryName to read back: in double quotes when it
// holds a blank.
inline std::string listedName(std::string_view name) {
  if (name.find(' ') == std::string_view::npos) return std::string(name);
  return '"' + std::string(name) + '"';
}

}  // namespace kavren
