// What the safe writes cost the tools: each run as shipped (an exclusive temporary, synced and
// renamed onto the final name) as a multiple of the same run writing straight into the final name,
// the way the tools wrote before (x_direct; the goal: at most 1.05).
//
// A path under /proc is written directly, so /proc/self/fd/N of an open file is that run. songsplt
// builds its names from a prefix and cannot be pointed there: its figure is derived from the same
// song files written with plain stdio and through AtomicOutput, the difference taken as the extra
// cost of its whole run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/model/FormatProbe.h"
#include "bench/BenchFiles.h"
#include "converters/ConverterEntries.h"
#include "converters/common/AtomicOutput.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

using Entry = int (*)(int, const char* const*);

// The seconds of one run of each benchmark that a later one compares with.
struct Figures {
    double direct = 0;
    double plainWrites = 0;
    double atomicWrites = 0;
};

template <typename Body> double Measure(benchmark::State& state, Body body)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool done = body();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done) {
            state.SkipWithError("the run failed");
            return 0;
        }
    }
    return seconds / static_cast<double>(state.iterations());
}

bool Run(Entry entry, const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    return entry(static_cast<int>(argv.size()), argv.data()) == 0;
}

// The arguments of a tool; output in the place the tool names its output.
using Arguments = std::vector<std::string> (*)(const std::string& source, const std::string& output);

struct Tool {
    const char* name;
    Entry entry;
    int format;
    Arguments arguments;
};

const Tool kTools[] = {
    {"chansplt", chansplt_main, 0,
     [](const std::string& s, const std::string& o) {
         return std::vector<std::string>{"chansplt", s, o};
     }},
    {"songpack", songpack_main, 0,
     [](const std::string& s, const std::string& o) {
         return std::vector<std::string>{"songpack", s, o};
     }},
    {"trakmerg", trakmerg_main, 1,
     [](const std::string& s, const std::string& o) {
         return std::vector<std::string>{"trakmerg", "-quiet", s, o};
     }},
};

void RegisterSingleOutput(const Tool& tool, const std::string& name, const std::string& source,
                          const std::string& folder, Figures& figures)
{
    Figures* f = &figures;
    const std::string direct = folder + "/direct.mid";
    const std::string atomic = folder + "/atomic.mid";
    benchmark::RegisterBenchmark((std::string(tool.name) + "/direct/" + name).c_str(), [&tool, f, source, direct](
                                                                                           benchmark::State& state) {
        const int handle = open(direct.c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string path = "/proc/self/fd/" + std::to_string(handle);
        f->direct = Measure(state, [&] { return Run(tool.entry, tool.arguments(source, path)); });
        close(handle);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(tool.name) + "/atomic/" + name).c_str(), [&tool, f, source, atomic](
                                                                                           benchmark::State& state) {
        const double seconds = Measure(state, [&] { return Run(tool.entry, tool.arguments(source, atomic)); });
        if (f->direct > 0)
            state.counters["x_direct"] = seconds / f->direct;
    })->Unit(benchmark::kMillisecond);
}

bool WritePlain(const std::vector<std::string>& paths, const std::vector<Bytes>& songs)
{
    bool ok = true;
    for (size_t i = 0; i < paths.size(); ++i) {
        FILE* file = std::fopen(paths[i].c_str(), "wb");
        ok = file && std::fwrite(songs[i].data(), 1, songs[i].size(), file) == songs[i].size() && ok;
        ok = file && std::fclose(file) == 0 && ok;
    }
    return ok;
}

bool WriteAtomic(const std::vector<std::string>& paths, const std::vector<Bytes>& songs)
{
    std::vector<std::unique_ptr<AtomicOutput>> outputs;
    std::vector<AtomicOutput*> all;
    for (size_t i = 0; i < paths.size(); ++i) {
        outputs.push_back(std::make_unique<AtomicOutput>(paths[i]));
        FILE* file = outputs.back()->File();
        if (!file || std::fwrite(songs[i].data(), 1, songs[i].size(), file) != songs[i].size() ||
            !outputs.back()->Close())
            return false;
        all.push_back(outputs.back().get());
    }
    return AtomicOutput::CommitAll(all) == nullptr;
}

void RegisterSongSplit(const std::string& name, const std::string& source, const std::string& folder, Figures& figures)
{
    Figures* f = &figures;
    const std::string prefix = folder + "/song";
    if (!Run(songsplt_main, {"songsplt", "-q", "-prefix", prefix, source}))
        return;
    auto songs = std::make_shared<std::vector<Bytes>>();
    auto plain = std::make_shared<std::vector<std::string>>();
    auto atomic = std::make_shared<std::vector<std::string>>();
    for (int song = 1; song <= ProbeTrackCount(source); ++song) {
        songs->push_back(SmfBuilder::ReadFileBytes(prefix + std::to_string(song) + ".mid"));
        plain->push_back(folder + "/plain" + std::to_string(song) + ".mid");
        atomic->push_back(folder + "/atomic" + std::to_string(song) + ".mid");
    }
    benchmark::RegisterBenchmark(("songsplt/plain-writes/" + name).c_str(), [=](benchmark::State& state) {
        f->plainWrites = Measure(state, [&] { return WritePlain(*plain, *songs); });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("songsplt/atomic-writes/" + name).c_str(), [=](benchmark::State& state) {
        f->atomicWrites = Measure(state, [&] { return WriteAtomic(*atomic, *songs); });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("songsplt/atomic/" + name).c_str(), [=](benchmark::State& state) {
        const double seconds = Measure(state, [&] {
            return Run(songsplt_main, {"songsplt", "-q", "-prefix", prefix, source});
        });
        const double before = seconds - (f->atomicWrites - f->plainWrites);
        if (f->plainWrites > 0 && before > 0)
            state.counters["x_direct"] = seconds / before;
    })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TempDir dir;
    std::fflush(stderr);
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    const std::vector<BenchFile>& files = BenchFiles();
    // One set of figures per file and tool; the benchmarks keep pointers into it.
    std::vector<Figures> figures(files.size() * (std::size(kTools) + 1));
    size_t next = 0;
    for (const BenchFile& file : files) {
        const std::string source = dir.File(file.name + ".mid");
        if (WriteBenchFile(source, file) == 0)
            return 1;
        for (const Tool& tool : kTools)
            if (tool.format == file.format)
                RegisterSingleOutput(tool, file.name, source, dir.Path(), figures[next++]);
        if (file.format == 2)
            RegisterSongSplit(file.name, source, dir.Path(), figures[next++]);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
