// Collection screenshots: browse, re-sort, a batch with progress and Cancel, a failure list.
#include "app/ui/ScreenshotCollection.h"

#include "app/ui/CadenzorApp.h"
#include "app/ui/CadenzorView.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/FileListModel.h"
#include "app/ui/Icons.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ResourceIds.h"
#include "app/ui/ScreenModalUi.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <vector>

namespace {

constexpr int kBatchFiles = 3000;
// The batch's files carry this many notes (about 40 KB), so that it runs for a few seconds.
constexpr int kBatchNotes = 5000;
constexpr int kProgressShotMs = 1000;
constexpr int kCancelMs = 1500;
constexpr int kWatchMs = 20;

// A format 0 file: a program change and one note.
const QByteArray kSong = QByteArray::fromHex("4d546864000000060000000100604d54726b0000000f00c0000090406460804040"
                                             "00ff2f00");
// A format 1 file of a tempo track and one note.
const QByteArray kTracks = QByteArray::fromHex("4d546864000000060001000200604d54726b0000000b00ff510307a12000ff2f00"
                                               "4d54726b0000000c0090406460804040"
                                               "00ff2f00");

// A format 0 file of notes notes on channel 1.
QByteArray NoteHeavySong(int notes)
{
    QByteArray events;
    for (int note = 0; note < notes; ++note)
        events += QByteArray::fromHex("00904064608040"
                                      "40");
    events += QByteArray::fromHex("00ff2f00");
    QByteArray song = QByteArray::fromHex("4d546864000000060000000100604d54726b");
    for (int shift = 24; shift >= 0; shift -= 8)
        song += static_cast<char>((events.size() >> shift) & 0xFF);
    return song + events;
}

void Settle()
{
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
}

// The whole screen under a window system; the main window alone offscreen.
bool SaveScreen(QWidget& frame, const QDir& output, const QString& name)
{
    Settle();
    QPixmap shot = QGuiApplication::platformName() == QLatin1String("offscreen")
                       ? frame.grab()
                       : QGuiApplication::primaryScreen()->grabWindow(0);
    QString path = output.filePath(name);
    bool saved = shot.save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "cannot write", qPrintable(path));
    return saved;
}

bool WriteFiles(const QString& directory, int files)
{
    const QByteArray batchSong = NoteHeavySong(kBatchNotes);
    for (int file = 0; file < files; ++file) {
        QFile out(QStringLiteral("%1/Tune %2.mid").arg(directory).arg(file, 6, 10, QLatin1Char('0')));
        // The first files by name make the batch.
        const QByteArray& song = file % 7 == 3 ? kTracks : file < kBatchFiles * 2 ? batchSong : kSong;
        if (!out.open(QIODevice::WriteOnly) || out.write(song) < 0)
            return false;
    }
    // A file whose track is cut short: converting it fails with the reader's reason.
    QFile damaged(directory + QStringLiteral("/Damaged.mid"));
    return damaged.open(QIODevice::WriteOnly) && damaged.write(kSong.left(kSong.size() - 6)) > 0;
}

double Seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int RunCollectionScreenshots(const QDir& output, int files)
{
    // The times as they come, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    QTemporaryDir profileDir;
    QTemporaryDir songs;
    if (!WriteFiles(songs.path(), files)) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    AppEnvironment environment{profileDir.filePath(QStringLiteral("cadenzor.ini")), QString(), QStringLiteral("true"),
                               QString()};
    QApplication::setWindowIcon(AppIcon());
    ScreenModalUi modalUi;
    CCADENZORApp cadenzor(environment, modalUi);
    if (!cadenzor.InitInstance())
        return 1;
    CMainFrame& frame = *cadenzor.MainFrame();
    // Without a window manager a maximised window keeps its size, so it is given the screen too.
    frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    frame.showMaximized();
    Settle();

    QElapsedTimer timer;
    timer.start();
    cadenzor.BrowseDirectory(songs.path() + QLatin1Char('/'));
    CCADENZORView* view = frame.ActiveView();
    QApplication::processEvents();
    std::printf("browsed %d files in %.2f s\n", view->Model()->rowCount(), Seconds(timer));
    frame.ActiveChild()->showMaximized();
    bool saved = SaveScreen(frame, output, QStringLiteral("collection-list.png"));

    QHeaderView* header = view->List()->header();
    timer.restart();
    emit header->sectionClicked(FileListModel::kFormatColumn);
    emit header->sectionClicked(FileListModel::kFormatColumn);
    QApplication::processEvents();
    std::printf("re-sorted twice in %.3f s\n", Seconds(timer));
    emit header->sectionClicked(FileListModel::kNameColumn);

    // A batch: the progress dialog on screen, then Cancel.
    std::vector<int> batch;
    for (int row = 0; row < view->Model()->rowCount() && static_cast<int>(batch.size()) < kBatchFiles; ++row)
        if (view->Model()->index(row, FileListModel::kFormatColumn).data().toString() == QLatin1String("0") &&
            view->Model()->index(row, 0).data().toString() != QLatin1String("Damaged.mid"))
            batch.push_back(view->Model()->EntryAt(row));
    view->SelectEntries(batch);
    // One watch, often, rather than a timer per step: a coarse timer may come after the batch.
    QElapsedTimer batchTimer;
    bool progressShot = false;
    // Told after the batch: while a converter runs, what the process prints is the converter's.
    QString progressSeen;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = frame.findChild<QProgressDialog*>(QStringLiteral("progress"));
        if (!progressShot && batchTimer.elapsed() >= kProgressShotMs) {
            progressShot = true;
            progressSeen = QStringLiteral("after %1 s the progress dialog is %2")
                               .arg(Seconds(batchTimer), 0, 'f', 2)
                               .arg(progress && progress->isVisible() ? "shown" : "not shown");
            saved = SaveScreen(frame, output, QStringLiteral("collection-progress.png")) && saved;
        } else if (progress && batchTimer.elapsed() >= kCancelMs) {
            progress->cancel();
        }
    });
    watch.start(kWatchMs);
    batchTimer.start();
    frame.Action(kIdConvertTo1)->trigger();
    watch.stop();
    std::printf("%s\n", qPrintable(progressSeen));
    std::printf("batch ended after %.2f s: %s\n", Seconds(batchTimer), qPrintable(frame.statusBar()->currentMessage()));
    saved = SaveScreen(frame, output, QStringLiteral("collection-summary.png")) && saved;

    // The damaged file: its failure and reason in the list dialog, saved while it is open.
    int damaged = -1;
    for (int row = 0; row < view->Model()->rowCount(); ++row)
        if (view->Model()->index(row, 0).data().toString() == QLatin1String("Damaged.mid"))
            damaged = view->Model()->EntryAt(row);
    view->SelectEntries({damaged});
    QTimer::singleShot(kProgressShotMs, [&] {
        saved = SaveScreen(frame, output, QStringLiteral("failure-list.png")) && saved;
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    frame.Action(kIdConvertTo1)->trigger();
    cadenzor.ExitInstance();
    return saved ? 0 : 1;
}
