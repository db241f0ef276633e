#pragma once

namespace kavren {

// The whole run, from the banner to the return to the start directory, or to the failure that
// stops it. Returns the exit code for main to return: 0 all done, 1 ended early, 3 went
// through with shortfalls.
int runProgram();

}  // namespace kavren
