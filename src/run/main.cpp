/*
 * Answers usage, version and misuse from the command line alone; for the other requests it starts
 * the host, finds the companion files, then checks the setup or does the run, whose status becomes
 * the exit code.
 */
#include <cstdio>
#include <string>

#include "host/build_rules.h"
#include "host/files.h"
#include "host/runtime.h"
#include "run/command_line.h"
#include "run/companions.h"
#include "run/program.h"
#include "run/setup_check.h"

namespace {

constexpr int misuseStatus = 2;

int printAnswer(const std::string& text) {
  // Standard output may be buffered, so a failed write can show only at the flush; either failure
  // gives 1.
  return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

int refuse(std::string_view name, const std::string& text) {
  std::fputs((std::string(name) + ": " + text).c_str(), stderr);
  return misuseStatus;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view name = kavren::host::programName();
  const kavren::CommandLine line = kavren::readCommandLine(argc, argv);
  // The texts are answered before start(), which already looks at the disk.
  switch (line.request) {
    case kavren::Request::usage:
      return printAnswer(kavren::usageText(name));
    case kavren::Request::version:
      return printAnswer(kavren::versionText(name));
    case kavren::Request::misuse:
      return refuse(name, line.mistake + "\n" + kavren::usageText(name));
    case kavren::Request::run:
    case kavren::Request::preview:
    case kavren::Request::check:
      break;
  }
  kavren::host::start(argv[0]);
  const auto files = kavren::runCompanions(line.settingsFile);
  // An unreadable named settings file also ends with 2, but without the usage text.
  if (!files) return refuse(name, files.failure() + "\n");
  if (line.request == kavren::Request::check) return kavren::checkSetup(*files);
  // A preview then takes the same path as a run, so this call must precede runProgram().
  if (line.request == kavren::Request::preview) kavren::host::previewWrites();
  return kavren::runProgram(*files);
}
