// The four converters' command-line entries. Each returns 0 when its run did its job, 1 otherwise.
// Not re-entrant: they keep run state in process-wide variables, so one runs at a time.
#pragma once

int chansplt_main(int argc, const char* const* argv);  // format 0 to 1
int trakmerg_main(int argc, const char* const* argv);  // format 1 to 0
int songsplt_main(int argc, const char* const* argv);  // format 2 to 0, one file per song
int songpack_main(int argc, const char* const* argv);  // format 0 to 2

// The cores one conversion may use side by side (trakmerg merges a long file in segments, one per
// core): every core unless set lower, as where conversions already run side by side.
void SetConverterCores(int cores);
int ConverterCores();
