// The path layer: splitting a path, resolving one inside the scratch drives, matching a
// wildcard against a small fixed directory, and the test for command syntax in a host path.

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "host/build.h"
#include "host/build_rules.h"
#include "host/directory_listing.h"
#include "host/paths.h"

namespace kavren {
namespace {

using host::DirectoryEntry;
using host::DirectoryListing;
using host::SearchMask;

// Files, directories, names that only differ in case, a name with blanks, bytes above 127,
// a link and entries that no search shows (hidden, dangling link, pipe).
const DirectoryListing& fixedListing() {
  static const DirectoryListing listing = [] {
    const std::string dir = fuzz::scratchRoot() + "/LISTING/";
    fuzz::makeDirectory("LISTING/SUB");
    fuzz::makeDirectory("LISTING/sub.dir");
    for (const char* name : {"FOO.ZIP", "foo.zip", "Readme", "a.b.c", "LONGNAME.TEXT", "x",
                             "NAME WITH BLANK.TXT", "\xc4\xd6.TXT", ".hidden", "SUB/INNER.ZIP"}) {
      fuzz::writeInput(std::string("LISTING/") + name, nullptr, 0);
    }
    FUZZ_CHECK(symlink("FOO.ZIP", (dir + "LINK.ZIP").c_str()) == 0);
    FUZZ_CHECK(symlink("NOWHERE", (dir + "GONE").c_str()) == 0);
    FUZZ_CHECK(mkfifo((dir + "PIPE").c_str(), 0600) == 0);
    return DirectoryListing::read("D:\\LISTING");
  }();
  return listing;
}

void checkSplit(std::string_view path) {
  const host::PathParts parts = host::splitPath(path);
  const std::string joined = parts.directory.str() + parts.name.str() + parts.extension.str();
  // A directory part ends with its separator unless it was cut to the build's length.
  const std::size_t directoryLimit = fuzz::dosBuild() ? 67 : Text::limit;
  FUZZ_CHECK(parts.directory.empty() || parts.directory.size() == directoryLimit ||
             std::string_view("\\/:").find(parts.directory.back()) != std::string_view::npos);
  FUZZ_CHECK((parts.name.str() + parts.extension.str()).find_first_of("\\/:") == std::string::npos);
  FUZZ_CHECK(parts.extension.empty() || parts.extension[0] == '.');
  FUZZ_CHECK(path.starts_with(parts.directory.view()));
  if (fuzz::dosBuild()) {
    FUZZ_CHECK(parts.directory.size() <= 67 && parts.name.size() <= 8);
    FUZZ_CHECK(parts.extension.size() <= 4 && parts.name.view().find('.') == std::string::npos);
  } else {
    FUZZ_CHECK(parts.extension.view().find('.', 1) == std::string::npos);
    FUZZ_CHECK(path.size() > Text::limit || joined == path);
  }
}

// The path the system calls see, cut at a NUL byte, with "." and ".." taken out.
std::string lexicallyNormal(std::string_view host) {
  host = host.substr(0, host.find('\0'));
  std::vector<std::string_view> parts;
  while (!host.empty()) {
    std::size_t slash = host.find('/');
    std::string_view part = host.substr(0, slash);
    host.remove_prefix(slash == std::string_view::npos ? host.size() : slash + 1);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string normal;
  for (std::string_view part : parts) normal.append("/").append(part);
  return normal.empty() ? "/" : normal;
}

bool within(const std::string& path, const std::string& root) {
  return path == root || path.starts_with(root + "/");
}

// The one word a POSIX shell reads from a quoted argument; none when any byte of it is read as
// syntax (only quoted text and backslashed bytes stand for themselves).
std::optional<std::string> shellWord(std::string_view quoted) {
  std::string word;
  for (std::size_t at = 0; at < quoted.size(); ++at) {
    if (quoted[at] == '\\' && at + 1 < quoted.size()) {
      word += quoted[++at];
    } else if (quoted[at] == '\'') {
      const std::size_t end = quoted.find('\'', at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word.append(quoted.substr(at + 1, end - at - 1));
      at = end;
    } else {
      return std::nullopt;
    }
  }
  return word;
}

void checkCommandSyntax(std::string_view text) {
  if (!host::holdsCommandSyntax(text)) {
    FUZZ_CHECK(shellWord(host::commandArgument(text)) == std::string(text));
  }
}

// Drives C and D both lie in the scratch directory, and no other letter is mapped: a path
// leads into the scratch directory or nowhere.
void checkResolution(std::string path) {
  if (path.starts_with('/')) path.insert(0, 1, '\\');  // a host path may lead anywhere
  const std::string host = host::hostPath(path);
  const char letter = path.size() >= 2 && path[1] == ':' ? upperCase(path[0]) : 0;
  if (letter >= 'A' && letter <= 'Z' && letter != 'C' && letter != 'D') {
    FUZZ_CHECK(host.empty());
    return;
  }
  FUZZ_CHECK(host.starts_with('/'));
  const std::string root = letter == 'C' ? fuzz::scratchRoot() + "/C" : fuzz::scratchRoot();
  FUZZ_CHECK(within(lexicallyNormal(host), root));
  checkCommandSyntax(host);
}

// kavren's wildcards: `*` any run, `?` one character, letters a to z in either case; a
// trailing ".*" also matches a name without that point.
bool globModel(std::string_view pattern, std::string_view name) {
  std::vector<std::vector<char>> matches(pattern.size() + 1,
                                         std::vector<char>(name.size() + 1, false));
  matches[pattern.size()][name.size()] = true;
  for (std::size_t p = pattern.size(); p-- > 0;) {
    for (std::size_t n = name.size() + 1; n-- > 0;) {
      if (pattern[p] == '*') {
        matches[p][n] = matches[p + 1][n] || (n < name.size() && matches[p][n + 1]);
      } else if (n < name.size() &&
                 (pattern[p] == '?' || upperCase(pattern[p]) == upperCase(name[n]))) {
        matches[p][n] = matches[p + 1][n + 1];
      }
    }
  }
  return matches[0][0];
}

bool wildcardModel(std::string_view wildcard, std::string_view name) {
  return globModel(wildcard, name) ||
         (wildcard.ends_with(".*") && globModel(wildcard.substr(0, wildcard.size() - 2), name));
}

void checkMatches(std::string_view wildcard, SearchMask mask) {
  const DirectoryListing& listing = fixedListing();
  const std::vector<DirectoryEntry> found = listing.matches(wildcard, mask);
  FUZZ_CHECK(listing.anyMatch(wildcard, mask) == !found.empty());
  for (std::size_t i = 0; i < found.size(); ++i) {
    FUZZ_CHECK(i == 0 || found[i - 1].name < found[i].name);
    FUZZ_CHECK(mask == SearchMask::filesAndDirectories || !found[i].directory);
    FUZZ_CHECK(!found[i].diskName.starts_with('.'));
    FUZZ_CHECK(host::build::wildcardMatches(wildcard, found[i].name));
  }
  if (fuzz::dosBuild()) return;
  const std::vector<DirectoryEntry> all = listing.matches("*", SearchMask::filesAndDirectories);
  for (const DirectoryEntry& entry : all) {
    const bool matched = std::any_of(found.begin(), found.end(), [&](const DirectoryEntry& m) {
      return m.diskName == entry.diskName;
    });
    FUZZ_CHECK(matched == (wildcardModel(wildcard, entry.name) &&
                           (mask == SearchMask::filesAndDirectories || !entry.directory)));
  }
}

}  // namespace
}  // namespace kavren

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavren;
  FuzzedDataProvider input(data, size);
  const std::string path = input.ConsumeRandomLengthString(1024);
  const std::string wildcard = input.ConsumeRandomLengthString(64);
  checkSplit(path);
  checkResolution(path);
  checkCommandSyntax(path);
  checkMatches(wildcard, SearchMask::files);
  checkMatches(wildcard, SearchMask::filesAndDirectories);
  return 0;
}
