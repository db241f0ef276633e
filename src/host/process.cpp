// Running the command interpreter: what every host does around starting it.

#include "host/process.h"

#include <cerrno>
#include <string>
#include <utility>

#include "host/build.h"
#include "host/native.h"
#include "host/paths.h"

namespace kavren::host {

// Refuses what cannot be run, leaves the rest to the host's native::runInterpreter, and heeds a
// pending stop before handing back the result.
Result<CommandRun> runCommand(std::string_view interpreter, std::string_view argumentText,
                              const CommandPlace& place) {
  native::flushOutput();
  // This refusal is no Failure and its exitStatus stays 0, so callers must look at end first.
  if (argumentText.size() > build::commandTextLimit()) return CommandRun{CommandEnd::tooLong};
  std::string program = interpreter.empty() ? std::string() : hostPath(interpreter);
  if (program.empty()) return Failure{ENOENT};
  Result<CommandRun> run = native::runInterpreter(std::move(program), argumentText, place);
  // A stop that arrives just as the command ends can slip past the wait inside runInterpreter.
  native::checkInterrupt();
  return run;
}

}  // namespace kavren::host
