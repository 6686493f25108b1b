// The exit statuses of cadenzor-cli, the same for every subcommand.
#pragma once

constexpr int kExitDone = 0;     // every file was handled in full
constexpr int kExitDamaged = 1;  // some file is damaged or not MIDI (and still reported)
constexpr int kExitUsage = 2;    // bad usage; nothing done
