// Benchmark inputs: Standard MIDI Files of a chosen size and shape, generated with the engine's writer.
#pragma once

#include <string>
#include <vector>

struct BenchFile {
    std::string name;  // label in the benchmark output and file name
    int format;        // 0, 1 or 2
    int tracks;        // format 0: 1; format 1: a tempo track plus tracks - 1 note tracks; format 2: songs
    long targetBytes;  // the file is at least this large
    // Events of every kind in random order (notes, controllers, pitch bends, a few program changes,
    // texts and system exclusive) instead of nearly only notes.
    bool mixed = false;
};

// The inputs of every benchmark: 1 MB and 20 MB note files of each shape, the 23 MB target file, and
// mixed files of each shape at 1, 23 and 100 MB.
const std::vector<BenchFile>& BenchFiles();

// Writes the file; returns its size in bytes, 0 when it could not be written.
long WriteBenchFile(const std::string& path, const BenchFile& file);
