#include "platform/platform.h"
#include "run/program.h"

int main(int, char** argv) {
  kavren::platform::start(argv[0]);
  return kavren::runProgram();
}
