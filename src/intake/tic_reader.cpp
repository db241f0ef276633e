#include "intake/tic_reader.h"

#include <optional>

#include "intake/directory_walk.h"
#include "run/token_reader.h"

namespace kavren {

namespace {

// Every word is a keyword candidate, wherever it stands; a later DESC or FILE replaces an
// earlier one.
DescriptionRecord readTic(const Text& path, const Text& sourceName) {
  TokenReader reader(path);
  Text fileName;
  Text description;
  do {
    Text word = reader.readWord();
    if (word == "DESC") {
      description = reader.readLine(LineCase::asWritten);
    } else if (word == "FILE") {
      fileName = reader.readWord();
    }
  } while (reader.ok());
  return makeDescriptionRecord(sourceName, fileName, description);
}

}  // namespace

void scanTicDirectory(Settings& settings, DescriptionList& tics) {
  settings.ticDir = withSeparator(settings.ticDir);
  for (const platform::Match& match : filesIn(settings.ticDir, "*.TIC")) {
    if (std::optional<Text> path = pathIn(settings.ticDir, match.name)) {
      tics.insert(readTic(*path, match.name));
    }
  }
}

}  // namespace kavren
