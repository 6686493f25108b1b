// The piano-roll benchmark (links Qt): the inspection with its grid and the picture drawn from it,
// on the benchmark files, in seconds per file as the details pane spends them, as a multiple of ReadFile
// and of the time it may take; the picture alone; and the inspection with the grid as a multiple of
// ReadFile.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "CountingReader.h"
#include "DetailsPane.h"
#include "Inspector.h"
#include "PianoRoll.h"
#include "PianoRollGrid.h"
#include "TempDir.h"

namespace {

const QSize kPicture(DetailsPane::kPictureWidth, DetailsPane::kPictureHeight);
constexpr double kPictureSecondsLimit = 0.3;  // the longest the pane may wait for a picture

struct Input {
    std::string name;
    std::string path;
    double readFileSeconds = 0;
};

template <typename Body>
double SecondsPerRun(benchmark::State& state, Body body)
{
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!body()) {
            state.SkipWithError("the run failed");
            return 0;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double perRun = seconds / static_cast<double>(state.iterations());
    state.counters["seconds"] = perRun;
    return perRun;
}

void RegisterAll(std::vector<Input>& inputs)
{
    for (Input& input : inputs) {
        Input* in = &input;
        benchmark::RegisterBenchmark(("ReadFile/" + in->name).c_str(), [in](benchmark::State& state) {
            in->readFileSeconds = SecondsPerRun(state, [&] {
                CountingReader reader(in->path.c_str());
                return reader.ReadFile();
            });
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("InspectWithRoll/" + in->name).c_str(), [in](benchmark::State& state) {
            double perRun = SecondsPerRun(state, [&] {
                PianoRollGrid grid;
                return InspectFile(in->path, &grid).status == InspectionStatus::Ok;
            });
            if (in->readFileSeconds > 0)
                state.counters["x_ReadFile"] = perRun / in->readFileSeconds;
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DrawOnly/" + in->name).c_str(), [in](benchmark::State& state) {
            PianoRollGrid grid;
            bool read = InspectFile(in->path, &grid).status == InspectionStatus::Ok;
            SecondsPerRun(state, [&] {
                QImage image = DrawPianoRoll(grid, kPicture, QStringLiteral("0:00"));
                benchmark::DoNotOptimize(image.constBits());
                return read;
            });
        })->Unit(benchmark::kMillisecond);
        // What the pane waits for: the read with its grid, then the picture; also as a share of the
        // time the picture may take.
        benchmark::RegisterBenchmark(("PianoRollImage/" + in->name).c_str(), [in](benchmark::State& state) {
            double perRun = SecondsPerRun(state, [&] {
                PianoRollGrid grid;
                bool read = InspectFile(in->path, &grid).status == InspectionStatus::Ok;
                QImage image = DrawPianoRoll(grid, kPicture, QStringLiteral("0:00"));
                benchmark::DoNotOptimize(image.constBits());
                return read;
            });
            state.counters["x_limit"] = perRun / kPictureSecondsLimit;
            if (in->readFileSeconds > 0)
                state.counters["x_ReadFile"] = perRun / in->readFileSeconds;
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts for the legend, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TempDir directory;
    std::vector<Input> inputs;
    for (const BenchFile& file : BenchFiles()) {
        Input input{file.name, directory.File(file.name + ".mid")};
        if (WriteBenchFile(input.path, file) == 0) {
            std::fprintf(stderr, "cannot write %s\n", input.path.c_str());
            return 1;
        }
        inputs.push_back(input);
    }
    RegisterAll(inputs);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
