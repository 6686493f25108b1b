// A body measured beside ReadFile of the same file in the same iterations, so that both see the same
// load of the machine and their ratio holds even while other work runs.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/CountingReader.h"
#include "bench/TimedRuns.h"

// What reading costs: ReadFile on a reader that takes every callback.
template <class Reader = CountingReader> bool ReadWithEveryCallback(const std::string& path)
{
    Reader reader(path.c_str());
    bool read = reader.ReadFile();
    benchmark::DoNotOptimize(reader.calls);
    return read;
}

// Each iteration runs ReadFile of path, then body (true when it did its job). Reports x_ReadFile,
// body's time as a multiple of ReadFile's; returns body's seconds per run, 0 when either failed.
template <typename Body> double MeasureBesideReadFile(benchmark::State& state, const std::string& path, Body body)
{
    double readSeconds = 0;
    double bodySeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const bool read = ReadWithEveryCallback(path);
        readSeconds += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        const bool done = body();
        bodySeconds += SecondsSince(start);
        if (!read || !done) {
            state.SkipWithError("the run failed");
            return 0;
        }
    }
    state.counters["x_ReadFile"] = bodySeconds / readSeconds;
    return bodySeconds / static_cast<double>(state.iterations());
}
