// The benchmarks: the reader, the inspection and every converter on generated files, each measured in
// MB/s and as a multiple of the time a plain std::fread of the same bytes takes in the same run; the
// inspection also as a multiple of ReadFile, run in turn with it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchTiming.h"
#include "ConverterEntries.h"
#include "Inspector.h"
#include "TempDir.h"

namespace {

constexpr size_t kFreadBlock = 64 * 1024;
constexpr int kFreadRounds = 5;  // the baseline is the fastest of these

struct PreparedFile {
    const BenchFile* file;
    std::string path;
    long size;
    double freadSeconds;  // measured once the file is written, then by the file's own fread benchmark
};

// Reads the whole file in blocks; returns the bytes read.
long FreadAll(const std::string& path, std::vector<char>& block)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return 0;
    long total = 0;
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), in)) > 0)
        total += static_cast<long>(got);
    std::fclose(in);
    return total;
}

double FreadSeconds(const std::string& path)
{
    std::vector<char> block(kFreadBlock);
    double best = 0;
    for (int round = 0; round < kFreadRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(FreadAll(path, block));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (round == 0 || seconds < best)
            best = seconds;
    }
    return best;
}

// MB/s of the file and the time of one run as a multiple of the fread baseline.
void ReportRun(benchmark::State& state, const PreparedFile& prepared, double perRun)
{
    state.counters["MB/s"] = prepared.size / 1e6 / perRun;
    state.counters["x_fread"] = perRun / prepared.freadSeconds;
}

// Runs body (true when it did its job) once per iteration and reports it. Returns the seconds of one
// run, 0 on failure.
template <typename Body>
double Measure(benchmark::State& state, const PreparedFile& prepared, Body body)
{
    double seconds = 0;
    for (auto _ : state) {
        if (!TimedRun(seconds, body)) {
            state.SkipWithError("the run failed");
            return 0;
        }
    }
    double perRun = seconds / static_cast<double>(state.iterations());
    ReportRun(state, prepared, perRun);
    return perRun;
}

// An entry call with its argument vector; the strings live as long as the benchmark.
void RunEntry(benchmark::State& state, const PreparedFile& prepared, int (*entry)(int, const char* const*),
              std::vector<std::string> arguments)
{
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    Measure(state, prepared, [&] { return entry(static_cast<int>(argv.size()), argv.data()) == 0; });
}

template <typename Run>
void Register(const std::string& name, Run run)
{
    benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond);
}

void RegisterAll(std::vector<PreparedFile>& files, const std::string& outputDir)
{
    const std::string output = outputDir + "/out.mid";
    for (PreparedFile& prepared : files) {
        PreparedFile* p = &prepared;
        const std::string& name = prepared.file->name;
        Register("fread/" + name, [p](benchmark::State& state) {
            std::vector<char> block(kFreadBlock);
            // The benchmarks of this file that follow compare with this run's figure.
            if (double perRun = Measure(state, *p, [&] { return FreadAll(p->path, block) == p->size; }))
                p->freadSeconds = perRun;
        });
        Register("ReadFile/" + name, [p](benchmark::State& state) {
            Measure(state, *p, [&] { return ReadWithEveryCallback(p->path); });
        });
        Register("Inspect/" + name, [p](benchmark::State& state) {
            double perRun = MeasureBesideReadFile(state, p->path, [&] {
                Inspection inspection = InspectFile(p->path);
                benchmark::DoNotOptimize(inspection.notes);
                return inspection.status == InspectionStatus::Ok;
            });
            if (perRun > 0)
                ReportRun(state, *p, perRun);
        });
        switch (prepared.file->format) {
        case 0:
            Register("chansplt/" + name, [p, output](benchmark::State& state) {
                RunEntry(state, *p, chansplt_main, {"chansplt", p->path, output});
            });
            Register("songpack/" + name, [p, output](benchmark::State& state) {
                RunEntry(state, *p, songpack_main, {"songpack", p->path, output});
            });
            break;
        case 1:
            Register("trakmerg/" + name, [p, output](benchmark::State& state) {
                RunEntry(state, *p, trakmerg_main, {"trakmerg", "-quiet", p->path, output});
            });
            Register("trakmerg-exact/" + name, [p, output](benchmark::State& state) {
                RunEntry(state, *p, trakmerg_main, {"trakmerg", "-quiet", "-exact", p->path, output});
            });
            break;
        default:
            Register("songsplt/" + name, [p, outputDir](benchmark::State& state) {
                RunEntry(state, *p, songsplt_main, {"songsplt", "-q", "-prefix", outputDir + "/song", p->path});
            });
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TempDir inputs;
    TempDir outputs;
    std::vector<PreparedFile> files;
    for (const BenchFile& file : BenchFiles()) {
        std::string path = inputs.File(file.name + ".mid");
        long size = WriteBenchFile(path, file);
        if (size == 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        files.push_back({&file, path, size, FreadSeconds(path)});
    }
    RegisterAll(files, outputs.Path());
    // The converters report progress on standard error; the figures go to standard output.
    std::fflush(stderr);
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
