// cadenzor-cli convert on trees of small format 1 files (converted to format 0), as ratios in one
// run: the time with one worker per core against one worker; the time per file with one worker
// against the window's driver converting the same files in-process (the probe, backup, converter,
// verification, synced outputs and the probe after it); and the peak memory of the command with
// its workers on 100,000 files. Each speed figure is the best of a few runs on a fresh tree: synced
// writes on a shared disk vary by tens of per cent from one run to the next.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/model/ConversionDriver.h"
#include "tests/support/Dice.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSpeedFiles = 20000;
constexpr int kMemoryFiles = 100000;
constexpr int kFilesPerFolder = 500;
constexpr auto kMemorySampling = std::chrono::milliseconds(20);
constexpr int kSpeedRuns = 3;

// Seconds of the runs that others are measured against, from earlier in the same run.
double oneWorkerSeconds = 0;
double driverSeconds = 0;

int Cores()
{
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 1;
}

Bytes SmallFormat1(Dice& dice)
{
    SmfBuilder smf;
    smf.Header(1, -1, 96);
    smf.Track(Concat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, EndOfTrack()}));
    for (int track = 0; track < 3; ++track) {
        Bytes events;
        for (int note = 0; note < 8; ++note) {
            const auto key = static_cast<unsigned char>(40 + dice.Roll(40));
            const auto channel = static_cast<unsigned char>(track);
            events = Concat({events,
                             VarLen(static_cast<uint32_t>(dice.Roll(30))),
                             {static_cast<unsigned char>(0x90 | channel), key, 0x50},
                             VarLen(48),
                             {static_cast<unsigned char>(0x80 | channel), key, 0x40}});
        }
        smf.Track(Concat({events, EndOfTrack()}));
    }
    return smf.Build();
}

// count files in folders of kFilesPerFolder under root, which is emptied first.
std::vector<std::string> WriteTree(const std::string& root, int count)
{
    fs::remove_all(root);
    Dice dice(14);
    std::vector<std::string> paths;
    for (int number = 0; number < count; ++number) {
        const std::string folder = root + "/d" + std::to_string(number / kFilesPerFolder);
        if (number % kFilesPerFolder == 0)
            fs::create_directories(folder);
        paths.push_back(folder + "/song" + std::to_string(number) + ".mid");
        SmfBuilder::WriteFileBytes(paths.back(), SmallFormat1(dice));
    }
    return paths;
}

// The resident memory of a process and everything below it, counting shared pages once
// (proportional set size), in kB.
long TreeMemoryKb(pid_t pid)
{
    long total = 0;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Pss:", 0) == 0)
            total += std::stol(line.substr(4));
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (pid_t child; children >> child;)
        total += TreeMemoryKb(child);
    return total;
}

// Runs cadenzor-cli convert --to 0 --recursive --jobs jobs root quietly; the seconds it took, and
// the highest memory of the command with its workers seen meanwhile.
double RunCli(const std::string& root, int jobs, long& peakKb)
{
    const std::string jobText = std::to_string(jobs);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(CADENZOR_CLI, CADENZOR_CLI, "convert", "--to", "0", "--recursive", "--jobs", jobText.c_str(),
              root.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::atomic<bool> done{false};
    peakKb = 0;
    std::thread sampler([&] {
        while (!done) {
            peakKb = std::max(peakKb, TreeMemoryKb(pid));
            std::this_thread::sleep_for(kMemorySampling);
        }
    });
    int status = 0;
    waitpid(pid, &status, 0);
    done = true;
    sampler.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Status 0: every file converted.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : 0;
}

void CliConvert(benchmark::State& state, int files, int jobs)
{
    TempDir work;
    work.Enter();
    const std::string root = work.File("tree");
    const int runs = files == kSpeedFiles ? kSpeedRuns : 1;
    for (auto _ : state) {
        double best = 0;
        long peakKb = 0;
        for (int run = 0; run < runs; ++run) {
            WriteTree(root, files);
            long runPeakKb = 0;
            const double seconds = RunCli(root, jobs, runPeakKb);
            if (seconds == 0) {
                state.SkipWithError("a conversion failed");
                return;
            }
            best = run == 0 ? seconds : std::min(best, seconds);
            peakKb = std::max(peakKb, runPeakKb);
        }
        state.SetIterationTime(best);
        state.counters["files/s"] = files / best;
        state.counters["us/file"] = 1e6 * best / files;
        state.counters["peak_MB"] = peakKb / 1024.0;
        if (jobs == 1 && files == kSpeedFiles)
            oneWorkerSeconds = best;
        if (jobs > 1 && oneWorkerSeconds > 0 && files == kSpeedFiles)
            state.counters["x_faster_than_1_job"] = oneWorkerSeconds / best;
        if (jobs == 1 && driverSeconds > 0 && files == kSpeedFiles)
            state.counters["x_driver"] = best / driverSeconds;
    }
}

// What the window does for the same files: each one converted through the driver in turn.
void DriverConvert(benchmark::State& state)
{
    TempDir work;
    work.Enter();
    const std::string root = work.File("tree");
    for (auto _ : state) {
        for (int run = 0; run < kSpeedRuns; ++run) {
            const std::vector<std::string> paths = WriteTree(root, kSpeedFiles);
            const auto start = std::chrono::steady_clock::now();
            for (const std::string& path : paths) {
                const ListOptions options;
                MidiFileList list(options);
                struct : UserPrompts {
                    void ShowMessage(int, const std::string&) override {}
                    bool AskPrefix(const std::string&, std::string&) override { return true; }
                    bool AskYesNo(const std::string&) override { return false; }
                } prompts;
                ConversionDriver driver(list, prompts);
                list.AddPath(path);
                if (driver.ConvertEntry(0, 0).result != ConversionResult::Converted) {
                    state.SkipWithError("a conversion failed");
                    return;
                }
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            driverSeconds = run == 0 ? seconds : std::min(driverSeconds, seconds);
        }
        state.SetIterationTime(driverSeconds);
        state.counters["us/file"] = 1e6 * driverSeconds / kSpeedFiles;
    }
}

// One iteration each: a run converts a whole tree, and the next needs it written anew.
void Register(const std::string& name, void (*run)(benchmark::State&, int, int), int files, int jobs)
{
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) { run(state, files, jobs); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string cores = std::to_string(Cores());
    // In this order: each ratio needs the runs registered before it.
    benchmark::RegisterBenchmark("driver_in_process/20000", DriverConvert)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    Register("cli/jobs:1/20000", CliConvert, kSpeedFiles, 1);
    Register("cli/jobs:" + cores + "/20000", CliConvert, kSpeedFiles, Cores());
    Register("cli/jobs:" + cores + "/100000", CliConvert, kMemoryFiles, Cores());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
