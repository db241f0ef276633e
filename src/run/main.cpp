#include <cstdio>
#include <string>

#include "host/build_rules.h"
#include "host/files.h"
#include "host/runtime.h"
#include "run/command_line.h"
#include "run/program.h"
#include "run/setup_check.h"

namespace {

constexpr int misuseStatus = 2;

int printAnswer(const std::string& text) {
  return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view name = kavren::host::programName();
  // The texts are answered before start(), which already looks at the disk.
  switch (kavren::readCommandLine(argc, argv)) {
    case kavren::Request::usage:
      return printAnswer(kavren::usageText(name));
    case kavren::Request::version:
      return printAnswer(kavren::versionText(name));
    case kavren::Request::misuse:
      std::fputs(kavren::usageText(name).c_str(), stderr);
      return misuseStatus;
    case kavren::Request::check:
      kavren::host::start(argv[0]);
      return kavren::checkSetup();
    case kavren::Request::preview:
      kavren::host::start(argv[0]);
      kavren::host::previewWrites();
      return kavren::runProgram();
    case kavren::Request::run:
      break;
  }
  kavren::host::start(argv[0]);
  return kavren::runProgram();
}
