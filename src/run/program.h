#pragma once

namespace kavren {

// The whole run, from the banner to the return to the start directory. Returns the exit code.
int runProgram();

}  // namespace kavren
