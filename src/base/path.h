#pragma once

// Paths as kavren writes them: texts in which `\` and `/` both separate components and a colon
// ends a drive letter. kavren builds them with `\`; the host turns that into its own separator.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/text.h"

namespace kavren {

inline bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// The length of the path's directory part: up to its last separator or colon, that included.
inline std::size_t directoryLength(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? 0 : last + 1;
}

// The directory joined with a name by one separator, none added after a separator the directory
// ends with. kavren's paths (and Windows') take `\` and end at either separator, cut to the text
// limit like every joined text; a POSIX host path takes `/`, the only separator it knows.
// The bytes are placed once, in room made for all of them.
template <class Path>
Path joinPath(const Path& directory, std::string_view name, char separator = '\\') {
  const std::string_view start = directory;
  const bool ended =
      !start.empty() && (separator == '/' ? start.back() == '/' : isSeparator(start.back()));
  std::string joined;
  joined.reserve(start.size() + 1 + name.size());
  joined.append(start);
  if (!ended) joined.push_back(separator);
  joined.append(name);
  return Path(std::move(joined));
}

// The same join, or nothing when it does not fit in a text: cut, it would name another file.
inline std::optional<Text> joinWholePath(const Text& directory, std::string_view name) {
  const bool ended = !directory.empty() && isSeparator(directory.back());
  if (directory.size() + (ended ? 0 : 1) + name.size() > Text::limit) return std::nullopt;
  return joinPath(directory, name);
}

// The directory as the start of the paths in it: with its trailing separator.
inline Text directoryPrefix(const Text& directory) {
  return joinPath(directory, {});
}

}  // namespace kavren
