#include "run/program.h"

#include <optional>
#include <string>
#include <vector>

#include "area/area_processor.h"
#include "config/board_lists.h"
#include "config/settings.h"
#include "host/files.h"
#include "host/paths.h"
#include "host/runtime.h"
#include "intake/announcement_reader.h"
#include "intake/cleanup.h"
#include "intake/description_list.h"
#include "intake/dsc_reader.h"
#include "intake/tic_reader.h"
#include "run/failure_line.h"
#include "run/summary.h"
#include "run/version.h"

namespace kavren {

namespace {

void writeBanner() {
  host::writeLine("");
  host::writeLine("Ombrelist V" + std::string(version) +
                  " - keeps the FILES.BBS lists of the file areas");
  host::writeLine(std::string(72, '-'));
}

// Where the run started, kept when it moves to the TEMP directory.
struct StartPlace {
  Text directory;
  int drive;
};

// The host path of the current directory, as the run names it.
std::string workingDirectory() {
  return host::hostPath(Text("\\") + host::currentDirectory());
}

// A TEMP that the run cannot enter leaves it where the drive selection put it, which the
// shortfall names.
StartPlace moveToTemp(const Text& temp, Shortfalls& shortfalls) {
  StartPlace start{host::currentDirectory(), host::currentDrive()};
  std::string wanted = host::hostPath(temp);
  if (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
  if (temp.size() >= 2 && temp[1] == ':') {
    // No case folding: a lower-case letter names no drive and leaves the current one.
    int drive = static_cast<unsigned char>(temp[0]) - 'A';
    if (drive >= 0) host::selectDrive(drive);
  }
  host::changeDirectory(temp);
  if (const std::string reached = workingDirectory(); reached != wanted) {
    shortfalls.add("Error : TEMP " + temp.str() + " cannot be entered, the run works in " +
                   reached + " instead");
  }
  return start;
}

void returnTo(const StartPlace& start) {
  host::selectDrive(start.drive);
  host::changeDirectory(Text("\\") + start.directory);
}

// A missing board list stops the run where it stands; an area that cannot be handled is passed
// over, and the run ends with this status after the other areas and the clean-up.
constexpr int endedEarlyStatus = 1;
// The run went through, but something it was to do could not be done.
constexpr int shortfallStatus = 3;

// The status of a run that ended here, after the summary line and the shortfalls on standard
// error.
int endWith(int status, const Shortfalls& shortfalls, RunSummary summary) {
  summary.errors += shortfalls.lines().size();
  host::writeLine(summaryLine(summary));
  for (const std::string& line : shortfalls.lines()) host::writeErrorStream(line);
  if (status == 0 && shortfalls.any()) return shortfallStatus;
  return status;
}

}  // namespace

int runProgram(const CompanionFiles& companions) {
  writeBanner();
  AreaList areas;
  ArchiverList archivers;
  DescriptionList tics;
  DescriptionList dscs;
  Shortfalls shortfalls;
  RunSummary summary;

  std::vector<SettingsMistake> mistakes;
  const Settings settings = readSettings(
      companions.settings, defaultSettings(companions.areaList, companions.arcList), &mistakes);
  for (const SettingsMistake& mistake : mistakes) {
    shortfalls.add("Error : " + atLine(companions.settings, mistake.line) + mistake.what);
  }
  if (!loadLists(settings, areas, archivers, shortfalls)) {
    summary.errors = 1;
    return endWith(endedEarlyStatus, shortfalls, summary);
  }
  if (!settings.ticDir.empty()) scanTicDirectory(settings.ticDir, tics);
  if (!settings.dscDir.empty()) scanDscTree(settings.dscDir, dscs);
  // Announcements that a full list left unread wait for the next run.
  if (tics.unread() > 0) shortfalls.add(unreadLine(tics, "TIC"));
  if (dscs.unread() > 0) shortfalls.add(unreadLine(dscs, "DSC"));

  const Text temp = host::environment("TEMP");
  std::optional<StartPlace> start;
  if (!temp.empty()) start = moveToTemp(temp, shortfalls);

  Board board{settings, areas, archivers, tics, dscs, shortfalls};
  int status = 0;
  for (const auto& [area, unused] : areas) {
    const Result<AreaChanges, FileFailure> processed = processArea(area, board);
    if (!processed) {
      host::writeErrorLine(failureLine(processed.failure()));
      status = endedEarlyStatus;
      ++summary.passedOver;
      continue;
    }
    ++summary.areas;
    summary.entered += processed->entered;
    summary.dropped += processed->dropped;
  }

  if (deletes(settings.killTics) && !settings.ticDir.empty()) {
    summary.ticsDeleted = deleteTicFiles(settings.ticDir, settings.killTics, tics, shortfalls);
  }
  if (deletes(settings.killDsc) && !settings.dscDir.empty()) {
    summary.dscsDeleted = deleteDscFiles(settings.dscDir, settings.killDsc, dscs, shortfalls);
  }
  if (start) returnTo(*start);
  return endWith(status, shortfalls, summary);
}

}  // namespace kavren
