#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace kavren {

enum class KillMode { yes, no, used };

// Whether the clean-up deletes announcement files under the mode.
inline bool deletes(KillMode mode) {
  return mode == KillMode::yes || mode == KillMode::used;
}

// The run's configuration, one value per settings key, each with its default.
struct Settings {
  Text ticDir;
  Text dscDir;
  Text areaList;
  Text arcList;
  KillMode killTics = KillMode::no;
  KillMode killDsc = KillMode::no;
  bool logSkipped = true;
  bool killMissed = false;
  bool logMissed = true;
  Text downloadCounter = "[00]";
  Text defaultDescription = "No description found";
  std::int32_t maxDescriptionLines = 0;  // set by defaultSettings()
  std::uint32_t archiverTimeout = 60;    // seconds an archiver may run; 0 for no limit

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The defaults, with the list paths the run derived from the program's path.
Settings defaultSettings(const Text& areaList, const Text& arcList);

// A word of the settings file that the run passes over: no key, or a value its key cannot take.
struct SettingsMistake {
  std::size_t line;  // from 1
  std::string what;  // "KILTICS is no settings key", "KILLTICS cannot take MAYBE"
};

// The settings file read over `settings`: what it does not set keeps its value. Silent; the
// set-up check passes `mistakes` to learn what the run passed over.
Settings readSettings(std::string_view path, Settings settings,
                      std::vector<SettingsMistake>* mistakes = nullptr);

// A list path without a directory part gets the settings file's directory in front: the
// program's own, unless the command line named another settings file.
Text completeListPath(std::string_view path, std::string_view settingsFile);

// The MAXDESCRIPTIONLINES text as a number: decimal or $hex with an optional sign; 0 when
// the text is anything else or does not fit 32 bits.
std::int32_t convertNumber(std::string_view text);

}  // namespace kavren
