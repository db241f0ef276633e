#pragma once

#include "run/companions.h"

namespace kavren {

// The whole run on the companion files, from the banner to the return to the start directory,
// or to the failure that stops it. Returns the exit code for main to return: 0 all done, 1 ended
// early, 3 went through with shortfalls.
int runProgram(const CompanionFiles& companions);

}  // namespace kavren
