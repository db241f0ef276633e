#include <cstdio>

#include "platform/runtime.h"
#include "run/command_line.h"
#include "run/program.h"

int main(int argc, char** argv) {
  // Answered before start(), which already looks at the disk.
  if (const auto text = kavren::requestedText(argc, argv)) {
    return std::fputs(text->c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
  kavren::platform::start(argv[0]);
  return kavren::runProgram();
}
