#pragma once

#include "run/companions.h"

namespace kavren {

// --check: reads the companion files and the environment as a run would and reports, one line
// each, where the files were looked for and what a run would pass over or fail on, as the user
// running it: the lists, areas and directories it cannot write, the programs it cannot start.
// Changes nothing. Returns the exit status: 0 when all is well, 1 when a line says "Error".
int checkSetup(const CompanionFiles& companions);

}  // namespace kavren
