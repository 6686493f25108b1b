// The benchmarks: the reader and every converter on generated files, each measured in MB/s and as a
// multiple of two yardsticks taken in the same run: a plain std::fread of the same bytes, and a plain
// in-memory decoder of the same events; the converters also as a multiple of the reader's ReadFile,
// and the inspection as a multiple of ReadFile run in turn with it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/model/ReadFileInfo.h"
#include "bench/BenchFiles.h"
#include "bench/BenchTiming.h"
#include "bench/PlainDecoder.h"
#include "bench/TimedRuns.h"
#include "converters/ConverterEntries.h"
#include "tests/support/TempDir.h"

namespace {

constexpr size_t kFreadBlock = 64 * 1024;
constexpr int kFreadRounds = 5;  // the baseline is the fastest of these

struct PreparedFile {
    const BenchFile* file;
    std::string path;
    long size;
    double freadSeconds;  // measured once the file is written, then by the file's own fread benchmark
    double plainSeconds;  // the same, for the plain decoder
    double readSeconds;   // the file's ReadFile benchmark, once it has run (0 before)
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

// The whole file in memory; empty when it cannot be read.
std::vector<unsigned char> LoadFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        unsigned char block[kFreadBlock];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, in)) > 0)
            bytes.insert(bytes.end(), block, block + got);
        std::fclose(in);
    }
    return bytes;
}

double FreadSeconds(const std::string& path)
{
    std::vector<char> block(kFreadBlock);
    return FastestOf(kFreadRounds, [&] { benchmark::DoNotOptimize(FreadAll(path, block)); });
}

double PlainSeconds(const std::string& path)
{
    std::vector<unsigned char> bytes = LoadFile(path);
    return FastestOf(kFreadRounds, [&] { benchmark::DoNotOptimize(DecodePlain(bytes.data(), bytes.size())); });
}

// MB/s of the file and the time of one run as a multiple of the fread and the plain decoder baselines.
void ReportYardsticks(benchmark::State& state, const PreparedFile& prepared, double perRun)
{
    state.counters["MB/s"] = prepared.size / 1e6 / perRun;
    state.counters["x_fread"] = perRun / prepared.freadSeconds;
    state.counters["x_plain"] = perRun / prepared.plainSeconds;
}

// Runs body (true when it did its job) once per iteration and reports it against the yardsticks and
// the file's ReadFile. Returns the seconds of one run, 0 on failure.
template <typename Body> double Measure(benchmark::State& state, const PreparedFile& prepared, Body body)
{
    const double perRun = SecondsPerRun(state, body);
    if (perRun > 0) {
        ReportYardsticks(state, prepared, perRun);
        if (prepared.readSeconds > 0)
            state.counters["x_read"] = perRun / prepared.readSeconds;
    }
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

template <typename Run> void Register(const std::string& name, Run run)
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
        Register("plain/" + name, [p](benchmark::State& state) {
            std::vector<unsigned char> bytes = LoadFile(p->path);
            auto decode = [&] { return DecodePlain(bytes.data(), bytes.size()).events > 0; };
            if (double perRun = Measure(state, *p, decode))
                p->plainSeconds = perRun;
        });
        Register("ReadFile/" + name, [p](benchmark::State& state) {
            double perRun = Measure(state, *p, [&] { return ReadWithEveryCallback(p->path); });
            // The converters of this file that follow compare with this run too.
            if (perRun > 0)
                p->readSeconds = perRun;
        });
        Register("ReadFile-virtual/" + name, [p](benchmark::State& state) {
            Measure(state, *p, [&] { return ReadWithEveryCallback<VirtualCountingReader>(p->path); });
        });
        Register("FileInfo/" + name, [p](benchmark::State& state) {
            double perRun = MeasureBesideReadFile(state, p->path, [&] {
                FileInfo inspection = ReadFileInfo(p->path);
                benchmark::DoNotOptimize(inspection.notes);
                return inspection.status == FileInfoStatus::Ok;
            });
            if (perRun > 0)
                ReportYardsticks(state, *p, perRun);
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
        files.push_back({&file, path, size, FreadSeconds(path), PlainSeconds(path), 0});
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
