// What the safe writes cost the tools: each run as shipped (an exclusive temporary, synced and
// renamed onto the final name) as a multiple of the same run writing straight into the final name,
// the way the tools wrote before (x_direct; the goal: at most 1.05).
//
// A path under /proc is written directly, so /proc/self/root followed by the output's own path is
// the direct run, into the same folder and for songsplt with the same names from its prefix. Each
// iteration is one round of both runs, in turn the one first, so that a slow moment of a shared
// disk falls on both alike; x_direct is the median of the rounds' ratios, x_direct_q1 and
// x_direct_q3 their quartiles. The time shown is the shipped run's; the CPU time, both runs'.
// Every run starts on a disk brought up to date, either over the outputs of the round before
// (/replaced/) or in an empty folder (/fresh/).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/TimedRuns.h"
#include "converters/ConverterEntries.h"
#include "tests/support/TempDir.h"

namespace {

using Entry = int (*)(int, const char* const*);

// Enough rounds for a median that one slow disk moment cannot move; fewer for the long runs.
constexpr int kRounds = 15;
constexpr int kRoundsOfLargeFiles = 7;
constexpr long kLargeFile = 10000000;

// The outputs of the round before are there and get replaced (a tool run again), or the folder is
// empty (the first run).
enum class Outputs { Replaced, Fresh };

// One way of running a tool: its arguments, and the folder that holds its outputs.
struct Way {
    std::vector<std::string> arguments;
    std::string folder;
};

// Written as is: no temporary, no sync, no rename.
std::string DirectPath(const std::string& path)
{
    return "/proc/self/root" + path;
}

bool Run(Entry entry, const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    return entry(static_cast<int>(argv.size()), argv.data()) == 0;
}

// Untimed: the folder emptied when the outputs are to be fresh, and the disk brought up to date, so
// that neither way pays for what the other left to write or to free.
bool Prepare(const Way& way, Outputs outputs)
{
    std::error_code error;
    if (outputs == Outputs::Fresh)
        for (const auto& entry : std::filesystem::directory_iterator(way.folder, error))
            std::filesystem::remove(entry.path(), error);
    const int handle = open(way.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = handle >= 0 && syncfs(handle) == 0;
    if (handle >= 0)
        close(handle);
    return !error && synced;
}

// The seconds of one run; negative when it failed.
double TimeRun(Entry entry, const Way& way, Outputs outputs)
{
    if (!Prepare(way, outputs))
        return -1;
    const auto start = std::chrono::steady_clock::now();
    const bool done = Run(entry, way.arguments);
    const double seconds = SecondsSince(start);
    return done ? seconds : -1;
}

double Quantile(const std::vector<double>& sorted, double fraction)
{
    return sorted[static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5)];
}

void MeasureAlternately(benchmark::State& state, Entry entry, const Way& shipped, const Way& direct, Outputs outputs)
{
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool directFirst = ratios.size() % 2 == 1;
        const double directBefore = directFirst ? TimeRun(entry, direct, outputs) : 0;
        const double shippedSeconds = TimeRun(entry, shipped, outputs);
        const double directSeconds = directFirst ? directBefore : TimeRun(entry, direct, outputs);
        if (shippedSeconds <= 0 || directSeconds <= 0) {
            state.SkipWithError("the run failed");
            return;
        }
        state.SetIterationTime(shippedSeconds);
        ratios.push_back(shippedSeconds / directSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["x_direct"] = Quantile(ratios, 0.5);
    state.counters["x_direct_q1"] = Quantile(ratios, 0.25);
    state.counters["x_direct_q3"] = Quantile(ratios, 0.75);
}

// The arguments of a tool writing its output (or, for songsplt, its songs) in folder.
using Arguments = std::vector<std::string> (*)(const std::string& source, const std::string& folder);

struct Tool {
    const char* name;
    Entry entry;
    int format;
    Arguments arguments;
};

const Tool kTools[] = {
    {"chansplt", chansplt_main, 0,
     [](const std::string& s, const std::string& f) {
         return std::vector<std::string>{"chansplt", s, f + "/out.mid"};
     }},
    {"songpack", songpack_main, 0,
     [](const std::string& s, const std::string& f) {
         return std::vector<std::string>{"songpack", s, f + "/out.mid"};
     }},
    {"trakmerg", trakmerg_main, 1,
     [](const std::string& s, const std::string& f) {
         return std::vector<std::string>{"trakmerg", "-quiet", s, f + "/out.mid"};
     }},
    {"songsplt", songsplt_main, 2,
     [](const std::string& s, const std::string& f) {
         return std::vector<std::string>{"songsplt", "-q", "-prefix", f + "/song", s};
     }},
};

// A folder of its own under parent, for one way of one benchmark.
std::string NewFolder(const std::string& parent, const std::string& name)
{
    const std::string folder = parent + "/" + name;
    std::filesystem::create_directory(folder);
    return folder;
}

void Register(const Tool& tool, const BenchFile& file, const std::string& source, const std::string& folder,
              Outputs outputs)
{
    const std::string name =
        std::string(tool.name) + (outputs == Outputs::Fresh ? "/fresh/" : "/replaced/") + file.name;
    const std::string stem = std::string(tool.name) + "-" + file.name + (outputs == Outputs::Fresh ? "-fresh" : "");
    const std::string shippedFolder = NewFolder(folder, stem + "-shipped");
    const std::string directFolder = NewFolder(folder, stem + "-direct");
    const Way shipped = {tool.arguments(source, shippedFolder), shippedFolder};
    const Way direct = {tool.arguments(source, DirectPath(directFolder)), directFolder};
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&tool, shipped, direct, outputs](benchmark::State& state) {
                                     MeasureAlternately(state, tool.entry, shipped, direct, outputs);
                                 })
        ->Iterations(file.targetBytes >= kLargeFile ? kRoundsOfLargeFiles : kRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TempDir dir;
    std::fflush(stderr);
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    for (const BenchFile& file : BenchFiles()) {
        const std::string source = dir.File(file.name + ".mid");
        if (WriteBenchFile(source, file) == 0)
            return 1;
        for (const Tool& tool : kTools)
            if (tool.format == file.format)
                for (const Outputs outputs : {Outputs::Replaced, Outputs::Fresh})
                    Register(tool, file, source, dir.Path(), outputs);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
