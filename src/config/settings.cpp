#include "config/settings.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "base/path.h"
#include "base/result.h"
#include "config/token_reader.h"
#include "host/build_rules.h"

namespace kavren {

namespace {

// A word that the run passes over: no key, or a key that cannot take the value read after it.
struct PassedOver {
  bool noKey = false;
  Text value;  // the value refused
};
// Reading a word as a key and its value: done, or what was passed over.
using KeyRead = Result<std::monostate, PassedOver>;

KeyRead refusedUnless(bool taken, const Text& value) {
  if (taken) return std::monostate{};
  return PassedOver{false, value};
}

// YES and USED move a kill mode; any other word leaves it.
KeyRead readKillMode(TokenReader& reader, KillMode& mode) {
  Text word = reader.readWord();
  if (word == "YES") mode = KillMode::yes;
  if (word == "USED") mode = KillMode::used;
  return refusedUnless(word == "YES" || word == "USED" || word == "NO", word);
}

// A flag only moves away from its default, and only for the one word that names the move.
KeyRead readFlagMove(TokenReader& reader, bool& flag, std::string_view moveWord, bool moved) {
  Text word = reader.readWord();
  if (word.view() == moveWord) flag = moved;
  return refusedUnless(word == "YES" || word == "NO", word);
}

KeyRead readMaxDescriptionLines(TokenReader& reader, std::int32_t& lines) {
  Text text = reader.readLine(LineCase::asWritten);
  std::int32_t stored = host::storedMaxDescriptionLines(convertNumber(text));
  if (stored > 0) lines = stored;
  return refusedUnless(stored > 0, text);
}

// A number of seconds, 0 included; anything else, a negative number too, leaves the value: a
// mistyped limit must not lift the limit.
KeyRead readSeconds(TokenReader& reader, std::uint32_t& seconds) {
  Text text = reader.readLine(LineCase::asWritten);
  const std::int32_t number = convertNumber(text);
  const bool zero = number == 0 && text.view().find_first_not_of(" 0") == std::string_view::npos &&
                    text.view().find('0') != std::string_view::npos;
  if (number > 0 || zero) seconds = static_cast<std::uint32_t>(number);
  return refusedUnless(number > 0 || zero, text);
}

// Reads the value of a key as its kind says. A word that is no key is dropped.
KeyRead readValue(std::string_view key, TokenReader& reader, Settings& settings,
                  std::string_view settingsFile) {
  if (key == "TICDIR") {
    settings.ticDir = reader.readLine(LineCase::upper);
  } else if (key == "DSCDIR") {
    settings.dscDir = reader.readLine(LineCase::upper);
  } else if (key == "AREALIST") {
    settings.areaList = completeListPath(reader.readLine(LineCase::upper), settingsFile);
  } else if (key == "ARCLIST") {
    settings.arcList = completeListPath(reader.readLine(LineCase::upper), settingsFile);
  } else if (key == "KILLTICS") {
    return readKillMode(reader, settings.killTics);
  } else if (key == "KILLDSC") {
    return readKillMode(reader, settings.killDsc);
  } else if (key == "LOGSKIPPED") {
    return readFlagMove(reader, settings.logSkipped, "NO", false);
  } else if (key == "KILLMISSED") {
    return readFlagMove(reader, settings.killMissed, "YES", true);
  } else if (key == "LOGMISSED") {
    return readFlagMove(reader, settings.logMissed, "NO", false);
  } else if (key == "DOWNLOADCOUNTER") {
    settings.downloadCounter = reader.readWord();
  } else if (key == "DEFAULTDESCRIPTION") {
    settings.defaultDescription = reader.readLine(LineCase::asWritten);
  } else if (key == "MAXDESCRIPTIONLINES") {
    return readMaxDescriptionLines(reader, settings.maxDescriptionLines);
  } else if (key == "ARCHIVERTIMEOUT") {
    return readSeconds(reader, settings.archiverTimeout);
  } else {
    return PassedOver{true, {}};
  }
  return std::monostate{};
}

// The word read where the file ends without one.
bool isNulWord(const Text& word) {
  return word.size() == 1 && word[0] == '\0';
}

// Notes what the run passes over. Of the words that are no key, only the first of a line is
// noted: the rest are most likely its values.
class MistakeNotes {
 public:
  explicit MistakeNotes(std::vector<SettingsMistake>* mistakes) : mistakes_(mistakes) {}

  void noKey(const Text& word, std::size_t line) {
    if (line != lastNoKeyLine_) note(line, word.str() + " is no settings key");
    lastNoKeyLine_ = line;
  }
  void refused(const Text& key, const Text& value, std::size_t line) {
    const bool none = value.empty() || isNulWord(value);
    note(line, key.str() + " cannot take " + (none ? std::string("an empty value") : value.str()));
  }

 private:
  void note(std::size_t line, std::string what) {
    if (mistakes_ != nullptr) mistakes_->push_back({line, std::move(what)});
  }

  std::vector<SettingsMistake>* mistakes_;
  std::size_t lastNoKeyLine_ = 0;
};

// The digit's value in the base, or -1 when it is no digit of that base.
int digitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (upperCase(c) >= 'A' && upperCase(c) <= 'F') value = upperCase(c) - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

Settings defaultSettings(const Text& areaList, const Text& arcList) {
  Settings settings;
  settings.areaList = areaList;
  settings.arcList = arcList;
  settings.maxDescriptionLines = host::defaultMaxDescriptionLines();
  return settings;
}

Settings readSettings(std::string_view path, Settings settings,
                      std::vector<SettingsMistake>* mistakes) {
  TokenReader reader(path);
  MistakeNotes notes(mistakes);
  do {
    Text word = reader.readWord();
    const std::size_t line = reader.lastLine();
    if (word == ";") {
      reader.readLine(LineCase::upper);  // the rest of the line is a remark
    } else if (const KeyRead read = readValue(word, reader, settings, path); !read) {
      const PassedOver& passed = read.failure();
      if (!passed.noKey) {
        notes.refused(word, passed.value, line);
      } else if (!isNulWord(word)) {
        notes.noKey(word, line);
      }
    }
  } while (!reader.ended());
  return settings;
}

Text completeListPath(std::string_view path, std::string_view settingsFile) {
  if (directoryLength(path) != 0) return Text(path);
  return Text(settingsFile.substr(0, directoryLength(settingsFile))) + path;
}

std::int32_t convertNumber(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  }
  if (at == text.size()) return 0;
  // The magnitude may reach 2^31 only for a negative number.
  const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + negative;
  std::int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    int digit = digitValue(text[at], base);
    if (digit < 0) return 0;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return 0;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace kavren
