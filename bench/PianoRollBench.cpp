// The piano-roll benchmark (links Qt), on the benchmark files: what the details pane waits for, the
// inspection with its grid and then the picture, in seconds per file, as a multiple of ReadFile and
// of the time it may take; the inspection with the grid alone as a multiple of ReadFile; and the
// picture alone.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "app/model/PianoRollGrid.h"
#include "app/model/ReadFileInfo.h"
#include "app/ui/DetailsPane.h"
#include "app/ui/PianoRoll.h"
#include "bench/BenchFiles.h"
#include "bench/BenchTiming.h"
#include "tests/support/TempDir.h"

namespace {

const QSize kPicture(DetailsPane::kPictureWidth, DetailsPane::kPictureHeight);
constexpr double kPictureSecondsLimit = 0.3;  // the longest the pane may wait for a picture

struct Input {
    std::string name;
    std::string path;
};

bool FileInfoWithRoll(const std::string& path, PianoRollGrid& grid)
{
    return ReadFileInfo(path, &grid).status == FileInfoStatus::Ok;
}

bool DrawPicture(const PianoRollGrid& grid)
{
    QImage image = DrawPianoRoll(grid, kPicture, QStringLiteral("0:00"));
    benchmark::DoNotOptimize(image.constBits());
    return !image.isNull();
}

void RegisterAll(const std::vector<Input>& inputs)
{
    for (const Input& input : inputs) {
        const std::string path = input.path;
        benchmark::RegisterBenchmark(("PianoRollImage/" + input.name).c_str(), [path](benchmark::State& state) {
            double perRun = MeasureBesideReadFile(state, path, [&] {
                PianoRollGrid grid;
                return FileInfoWithRoll(path, grid) && DrawPicture(grid);
            });
            state.counters["seconds"] = perRun;
            state.counters["x_limit"] = perRun / kPictureSecondsLimit;
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("FileInfoWithRoll/" + input.name).c_str(), [path](benchmark::State& state) {
            MeasureBesideReadFile(state, path, [&] {
                PianoRollGrid grid;
                return FileInfoWithRoll(path, grid);
            });
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DrawOnly/" + input.name).c_str(), [path](benchmark::State& state) {
            PianoRollGrid grid;
            const bool read = FileInfoWithRoll(path, grid);
            state.counters["seconds"] = SecondsPerRun(state, [&] { return read && DrawPicture(grid); });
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
