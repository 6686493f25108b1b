// trakmerg's conversion: merges the tracks of a format 1 file, in time order, into the one track of a
// format 0 file.
#pragma once

// Runs on mergeState with its switches already set. 0 when the whole source was merged and written,
// 1 when the source was refused or the output is incomplete.
int MergeTracks(const char* sourcePath, const char* destinationPath);
