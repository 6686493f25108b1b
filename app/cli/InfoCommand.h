// The info subcommand: `cadenzor-cli info [--json] FILE...` prints the inspection of each file.
#pragma once

// Exit codes of every subcommand.
constexpr int kExitDone = 0;    // every file was read to its end
constexpr int kExitDamaged = 1; // some file is damaged or not MIDI (and still reported)
constexpr int kExitUsage = 2;   // bad usage; nothing done

// argv[0] is "info". Reports in argument order on standard output; usage errors on standard error.
int RunInfoCommand(int argc, const char* const* argv);

// The usage lines of the subcommand, for the program's usage text.
const char* InfoUsage();
