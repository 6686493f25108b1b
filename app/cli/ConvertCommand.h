// "cadenzor-cli convert": converts files and folders of MIDI files through the window's
// conversion driver, several files at once.
#pragma once

// argv[0] is "convert". Returns the exit status: 0 when nothing failed, 1 when anything did,
// 2 on bad usage, 130 when interrupted.
int RunConvertCommand(int argc, const char* const* argv);
