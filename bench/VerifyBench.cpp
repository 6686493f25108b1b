// The verified conversion's cost: ConversionCheck of each converter's output against its source,
// as a multiple of one whole-file ReadFile of the source in the same run (the goal: about two).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/model/ConversionCheck.h"
#include "app/model/FormatProbe.h"
#include "bench/BenchFiles.h"
#include "bench/CountingReader.h"
#include "converters/ConverterEntries.h"
#include "tests/support/TempDir.h"

namespace {

// One conversion of a bench file, done once before the measuring: its output stays for the checks.
struct Verified {
    // Route and file name, such as "0to1/" plus the name; "ReadFile/" or "verify/" goes in front
    // of it when the benchmarks are registered.
    std::string label;
    std::string source;
    int sourceFormat;
    int target;
    std::string output;  // for songs: the prefix of the song files
    int songs;           // 0 for an in-place route
    // Written by the ReadFile benchmark and read by the verify one of the same entry. While it is
    // 0, as when a filter leaves the baseline out, no ratio is shown.
    double readFileSeconds = 0;
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool ReadWhole(const std::string& path)
{
    CountingReader reader(path.c_str());
    const bool read = reader.ReadFile();
    // The count is used here so that the optimizer must keep the reading that produces it.
    benchmark::DoNotOptimize(reader.calls);
    return read;
}

bool Check(const Verified& v)
{
    if (v.songs == 0)
        return ConversionCheck::InPlace(v.source, v.sourceFormat, v.output, v.target).Matches();
    // The names must match what songsplt wrote, numbered from 1: three songs under "x-song" are
    // x-song1.mid to x-song3.mid.
    std::vector<std::string> songFiles;
    for (int song = 1; song <= v.songs; ++song)
        songFiles.push_back(v.output + std::to_string(song) + ".mid");
    for (const ConversionCheck& check : ConversionCheck::Songs(v.source, songFiles, v.target))
        if (!check.Matches())
            return false;
    return true;
}

// Both benchmarks of an entry come through here: the baseline call stores its mean in v, the other
// divides its own mean by it.
template <typename Body> void Measure(benchmark::State& state, Verified& v, bool baseline, Body body)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool done = body();
        seconds += Seconds(start);
        if (!done) {
            state.SkipWithError("the run failed");
            // Leaving here keeps a failed run's time out of both the stored baseline and the
            // ratio.
            return;
        }
    }
    const double perRun = seconds / static_cast<double>(state.iterations());
    if (baseline)
        v.readFileSeconds = perRun;
    else if (v.readFileSeconds > 0)
        state.counters["x_ReadFile"] = perRun / v.readFileSeconds;
}

int Convert(int (*entry)(int, const char* const*), std::vector<std::string> arguments)
{
    // The pointers lead into arguments, a copy that lives until entry returns. No null pointer
    // ends the list, so an entry must go by argc alone.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    return entry(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TempDir dir;
    std::vector<Verified> runs;
    std::fflush(stderr);
    // The converters report their progress on stderr, which would otherwise mix with the
    // benchmark's table.
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    for (const BenchFile& file : BenchFiles()) {
        const std::string source = dir.File(file.name + ".mid");
        if (WriteBenchFile(source, file) == 0)
            return 1;
        const std::string out = dir.File(file.name);
        // A format 0 source takes two routes, so their outputs need different suffixes to stand
        // side by side in the directory.
        if (file.format == 0) {
            Convert(chansplt_main, {"chansplt", source, out + "-1.mid"});
            Convert(songpack_main, {"songpack", source, out + "-2.mid"});
            runs.push_back({"0to1/" + file.name, source, 0, 1, out + "-1.mid", 0});
            runs.push_back({"0to2/" + file.name, source, 0, 2, out + "-2.mid", 0});
        } else if (file.format == 1) {
            Convert(trakmerg_main, {"trakmerg", "-quiet", source, out + "-0.mid"});
            runs.push_back({"1to0/" + file.name, source, 1, 0, out + "-0.mid", 0});
        } else {
            Convert(songsplt_main, {"songsplt", "-q", "-prefix", out + "-song", source});
            // songsplt writes one file per song, so the source's track count tells Check how many
            // names to build.
            runs.push_back({"2to0/" + file.name, source, 2, 0, out + "-song", ProbeTrackCount(source)});
        }
    }
    // runs is complete: the benchmarks keep pointers into it.
    for (Verified& v : runs) {
        Verified* p = &v;
        // ReadFile is registered ahead of verify because its mean has to be stored before verify
        // divides by it.
        benchmark::RegisterBenchmark(("ReadFile/" + v.label).c_str(), [p](benchmark::State& state) {
            Measure(state, *p, true, [p] { return ReadWhole(p->source); });
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("verify/" + v.label).c_str(), [p](benchmark::State& state) {
            Measure(state, *p, false, [p] { return Check(*p); });
        })->Unit(benchmark::kMillisecond);
    }
    // The benchmark bodies run in here, so dir and runs must still be alive at this point.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
