// The info subcommand: `cadenzor-cli info [--json] FILE...` prints the inspection of each file.
#pragma once

#include "app/cli/CliExit.h"

// argv[0] is "info". Reports in argument order on standard output; usage errors on standard error.
int RunInfoCommand(int argc, const char* const* argv);

// The usage lines of the subcommand, for the program's usage text.
const char* InfoUsage();
