// Timing shared by the benchmarks: the seconds of one run of a body, over a benchmark's
// iterations, and the fastest of a few runs for a baseline taken before the benchmarks start.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

inline double SecondsSince(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs body (true when it did its job) once per iteration; the mean seconds of one run, or 0
// with the benchmark marked failed when a run fails.
template <typename Body> double SecondsPerRun(benchmark::State& state, Body body)
{
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const bool done = body();
        seconds += SecondsSince(start);
        if (!done) {
            state.SkipWithError("the run failed");
            return 0;
        }
    }
    return seconds / static_cast<double>(state.iterations());
}

// The seconds of the fastest of rounds runs of body.
template <typename Body> double FastestOf(int rounds, Body body)
{
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        body();
        const double seconds = SecondsSince(start);
        if (round == 0 || seconds < best)
            best = seconds;
    }
    return best;
}
