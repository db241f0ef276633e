#include "run/program.h"

#include <optional>
#include <string>

#include "area/area_processor.h"
#include "config/settings.h"
#include "intake/cleanup.h"
#include "intake/description_list.h"
#include "intake/dsc_reader.h"
#include "intake/tic_reader.h"
#include "lists/board_lists.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "run/companions.h"
#include "run/version.h"

namespace kavren {

namespace {

void writeBanner() {
  platform::writeLine("");
  platform::writeLine("Ombrelist V" + std::string(version) +
                      " - keeps the FILES.BBS lists of the file areas");
  platform::writeLine(std::string(72, '-'));
}

// Where the run started, kept when it moves to the TEMP directory.
struct StartPlace {
  Text directory;
  int drive;
};

StartPlace moveToTemp(const Text& temp) {
  StartPlace start{platform::currentDirectory(), platform::currentDrive()};
  if (temp.size() >= 2 && temp[1] == ':') {
    // No case folding: a lower-case letter names no drive and leaves the current one.
    int drive = static_cast<unsigned char>(temp[0]) - 'A';
    if (drive >= 0) platform::selectDrive(drive);
  }
  platform::changeDirectory(temp);
  return start;
}

void returnTo(const StartPlace& start) {
  platform::selectDrive(start.drive);
  platform::changeDirectory(Text("\\") + start.directory);
}

// A board file that cannot be handled stops the run where it stands, as an orderly end: no
// further area, no clean-up, no return to the start directory.
constexpr int stoppedStatus = 0;

bool deletes(KillMode mode) {
  return mode == KillMode::yes || mode == KillMode::used;
}

}  // namespace

int runProgram() {
  writeBanner();
  AreaList areas;
  ArchiverList archivers;
  DescriptionList tics;
  DescriptionList dscs;

  const CompanionFiles companions = companionFiles(platform::ownPath());
  const Settings settings =
      readSettings(companions.settings, defaultSettings(companions.areaList, companions.arcList));
  if (!loadLists(settings, areas, archivers)) return stoppedStatus;
  if (!settings.ticDir.empty()) scanTicDirectory(settings.ticDir, tics);
  if (!settings.dscDir.empty()) scanDscTree(settings.dscDir, dscs);

  const Text temp = platform::environment("TEMP");
  std::optional<StartPlace> start;
  if (!temp.empty()) start = moveToTemp(temp);

  Board board{settings, areas, archivers, tics, dscs};
  for (const auto& [area, unused] : areas) {
    if (!processArea(area, board)) return stoppedStatus;
  }

  if (deletes(settings.killTics) && !settings.ticDir.empty()) {
    deleteTicFiles(settings.ticDir, settings.killTics, tics);
  }
  if (deletes(settings.killDsc) && !settings.dscDir.empty()) {
    deleteDscFiles(settings.dscDir, settings.killDsc, dscs);
  }
  if (start) returnTo(*start);
  return 0;
}

}  // namespace kavren
