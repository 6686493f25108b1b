// The list window at collection scale: listing a directory of 10,000 and 100,000 small MIDI files
// with the model alone and with the window's view (offscreen), each as a multiple of opening and
// reading the header of every file in the same run; re-sorting 100,000 rows; the memory per row.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/model/MidiFileList.h"
#include "app/model/UserPrompts.h"
#include "app/ui/CadenzorDoc.h"
#include "app/ui/CadenzorView.h"
#include "app/ui/FileListModel.h"
#include "app/ui/ScreenModalUi.h"
#include "bench/TimedRuns.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kHeaderBytes = 14;
constexpr int kBaselineRounds = 3;  // the baseline is the fastest of these
constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 900;
constexpr int kSelectEvery = 3;  // the re-sort with a selection keeps every third row selected

// A format 0 file of one note, as small as a real file gets.
const unsigned char kSong[] = {'M',  'T',  'h',  'd',  0,    0,    0, 6,    0,    0,  0, 1,
                               0,    0x60, 'M',  'T',  'r',  'k',  0, 0,    0,    12, 0, 0x90,
                               0x40, 0x64, 0x60, 0x80, 0x40, 0x40, 0, 0xFF, 0x2F, 0};

constexpr int kCollectionFiles[] = {10000, 100000};

struct Collection {
    int files = 0;
    std::unique_ptr<TempDir> dir;
    std::string directory;  // with its separator, as Browse gives it
    std::vector<std::string> paths;
    double headerSeconds = 0;  // opening and reading the header of every file
};

// The prompts of a list that is only browsed: nothing is ever asked.
class SilentPrompts : public UserPrompts {
public:
    void ShowMessage(int, const std::string&) override {}
    bool AskPrefix(const std::string&, std::string&) override { return false; }
    bool AskYesNo(const std::string&) override { return false; }
};

bool WriteCollection(Collection& collection)
{
    collection.dir = std::make_unique<TempDir>();
    collection.directory = collection.dir->Path() + "/";
    // Names of the length a collection has, and not in the order they are listed.
    for (int file = 0; file < collection.files; ++file) {
        char name[64];
        std::snprintf(name, sizeof name, "Artist %03d - Song title %06d.mid", (file * 7919) % 997, file);
        collection.paths.push_back(collection.directory + name);
        FILE* out = std::fopen(collection.paths.back().c_str(), "wb");
        if (!out)
            return false;
        const bool written = std::fwrite(kSong, 1, sizeof kSong, out) == sizeof kSong;
        if (std::fclose(out) != 0 || !written)
            return false;
    }
    return true;
}

// Opens every file and reads its header: what any listing that tells MIDI files apart must do.
bool ReadHeaders(const std::vector<std::string>& paths)
{
    char header[kHeaderBytes];
    for (const std::string& path : paths) {
        FILE* in = std::fopen(path.c_str(), "rb");
        if (!in)
            return false;
        const bool read = std::fread(header, 1, sizeof header, in) == sizeof header;
        std::fclose(in);
        if (!read)
            return false;
        benchmark::DoNotOptimize(header);
    }
    return true;
}

// Runs body (true when it did its job) once per iteration; reports the time of one run as a
// multiple of the header baseline. Returns the seconds of one run, 0 on failure.
template <typename Body> double Measure(benchmark::State& state, const Collection& collection, Body body)
{
    const double perRun = SecondsPerRun(state, body);
    if (perRun > 0)
        state.counters["x_header"] = perRun / collection.headerSeconds;
    state.counters["files"] = collection.files;
    return perRun;
}

// A list window as Browse makes it, shown offscreen.
struct Window {
    explicit Window(const ListOptions& options)
        : document(options, prompts, QStringLiteral("MIDI1")), view(document, modalUi)
    {
        view.resize(kViewWidth, kViewHeight);
        view.show();
        view.OnInitialUpdate();
    }
    // Browse: the scan, the rows, and the window painted with them.
    bool Browse(const Collection& collection)
    {
        document.AddDirectory(QString::fromStdString(collection.directory));
        QApplication::processEvents();
        return view.Model()->rowCount() == collection.files;
    }

    SilentPrompts prompts;
    ScreenModalUi modalUi;
    CCADENZORDoc document;
    CCADENZORView view;
};

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// What the heap grew by for each row, less the path itself (its characters and terminator).
void ReportBytesPerRow(benchmark::State& state, const Collection& collection, size_t before)
{
    size_t pathBytes = 0;
    for (const std::string& path : collection.paths)
        pathBytes += path.size() + 1;
    const double grown = static_cast<double>(HeapInUse() - before) - static_cast<double>(pathBytes);
    state.counters["bytes_per_row"] = grown / collection.files;
}

void RegisterAll(std::vector<Collection>& collections, const ListOptions& options)
{
    for (Collection& collection : collections) {
        Collection* c = &collection;
        const std::string files = std::to_string(collection.files);
        benchmark::RegisterBenchmark(("open+header/" + files).c_str(), [c](benchmark::State& state) {
            // The benchmarks of this collection that follow compare with this run's figure.
            if (double perRun = Measure(state, *c, [c] { return ReadHeaders(c->paths); }))
                c->headerSeconds = perRun;
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("list-model/" + files).c_str(), [c, &options](benchmark::State& state) {
            Measure(state, *c, [c, &options] {
                MidiFileList list(options);
                FileListModel rows(list);
                list.SetUpdateHandler([&rows] { rows.Refresh(); });
                list.AddDirectory(c->directory);
                return rows.rowCount() == c->files;
            });
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("list-window/" + files).c_str(), [c, &options](benchmark::State& state) {
            Measure(state, *c, [c, &options] { return Window(options).Browse(*c); });
        })->Unit(benchmark::kMillisecond);
    }

    Collection* largest = &collections.back();
    const std::string files = std::to_string(largest->files);
    benchmark::RegisterBenchmark(("memory-model/" + files).c_str(),
                                 [largest, &options](benchmark::State& state) {
                                     for (auto _ : state) {
                                         const size_t before = HeapInUse();
                                         MidiFileList list(options);
                                         FileListModel rows(list);
                                         list.SetUpdateHandler([&rows] { rows.Refresh(); });
                                         list.AddDirectory(largest->directory);
                                         ReportBytesPerRow(state, *largest, before);
                                     }
                                 })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("memory-window/" + files).c_str(),
                                 [largest, &options](benchmark::State& state) {
                                     for (auto _ : state) {
                                         const size_t before = HeapInUse();
                                         Window window(options);
                                         window.Browse(*largest);
                                         ReportBytesPerRow(state, *largest, before);
                                     }
                                 })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    // A header click: the rows sorted the other way round and the window painted.
    for (bool withSelection : {false, true}) {
        const std::string name =
            std::string(withSelection ? "resort-window-a-third-selected/" : "resort-window/") + files;
        benchmark::RegisterBenchmark(name.c_str(), [largest, &options, withSelection](benchmark::State& state) {
            Window window(options);
            window.Browse(*largest);
            if (withSelection) {
                std::vector<int> entries;
                for (int entry = 0; entry < largest->files; entry += kSelectEvery)
                    entries.push_back(entry);
                window.view.SelectEntries(entries);
            }
            QHeaderView* header = window.view.List()->header();
            for (auto _ : state) {
                emit header->sectionClicked(FileListModel::kFormatColumn);
                QApplication::processEvents();
            }
            state.counters["rows"] = window.view.Model()->rowCount();
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The window offscreen, unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on every window shown would bury the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<Collection> collections(std::size(kCollectionFiles));
    for (size_t at = 0; at < collections.size(); ++at) {
        Collection& collection = collections[at];
        collection.files = kCollectionFiles[at];
        if (!WriteCollection(collection)) {
            std::fprintf(stderr, "cannot write %d files\n", collection.files);
            return 1;
        }
        collection.headerSeconds = FastestOf(kBaselineRounds, [&] { ReadHeaders(collection.paths); });
    }
    // Browse with the check off, the default: the header alone tells the format.
    const ListOptions options;
    RegisterAll(collections, options);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
