// The four converters' command-line entries. Each returns 0 when its run did its job, 1 otherwise.
// Not re-entrant: they keep run state in process-wide variables, so one runs at a time.
#pragma once

int chansplt_main(int argc, const char* const* argv);  // format 0 to 1
int trakmerg_main(int argc, const char* const* argv);  // format 1 to 0
int songsplt_main(int argc, const char* const* argv);  // format 2 to 0, one file per song
int songpack_main(int argc, const char* const* argv);  // format 0 to 2
