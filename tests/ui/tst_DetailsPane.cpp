// The details pane: it follows the one selected row of the active window, inspects only the row the
// selection settles on, keeps its last result while the file is unchanged, waits while hidden, comes
// back once closed, and draws the piano roll in each channel's colour with its marks.
#include "app/model/PianoRollGrid.h"
#include "app/ui/DetailsPane.h"
#include "app/ui/PianoRoll.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/ui/AppHarness.h"
#include "tests/ui/QtTestRegistry.h"

#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <thread>

class tst_DetailsPane : public QObject {
    Q_OBJECT

private:
    TempDir m_dir;

    static QTreeView* Rows(CMainFrame& frame) { return ListBoxOf(frame.ActiveView()); }
    static void SetCurrentRow(QTreeView* rows, int row) { rows->setCurrentIndex(rows->model()->index(row, 0)); }

    // Browses the test directory.
    static void Browse(AppHarness& harness, const TempDir& dir)
    {
        harness.ui.fileChoices.push_back(QPath(dir.File("any.mid")));
        harness.Trigger(kIdBrowse);
    }

private slots:
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void showsTheOneSelectedRowOfTheActiveWindow()
    {
        TempDir dir;
        fixtures::Format0().WriteTo(dir.File("a.mid"));
        fixtures::Format2(3).WriteTo(dir.File("b.mid"));
        SmfBuilder::WriteFileBytes(dir.File("c.mid"), fixtures::CutShortFormat0());
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();
        frame.show();
        DetailsPane& pane = *frame.Details();
        QVERIFY(pane.isVisible());
        QCOMPARE(frame.dockWidgetArea(&pane), Qt::RightDockWidgetArea);

        // A Browse inspects none of its rows by itself.
        Browse(harness, dir);
        QTreeView* rows = Rows(frame);
        QCOMPARE(rows->model()->rowCount(), 3);
        QTest::qWait(3 * DetailsPane::kSettleMilliseconds);
        QCOMPARE(pane.FileInfoCount(), 0);
        QVERIFY(pane.ShownPath().isEmpty());

        QSignalSpy inspected(&pane, &DetailsPane::Inspected);
        SetCurrentRow(rows, 1);
        QVERIFY(inspected.wait());
        QCOMPARE(pane.ShownPath(), QPath(dir.File("b.mid")));
        QVERIFY(pane.Report().startsWith(QStringLiteral("format 2, 3 tracks (3 declared), 96 ticks per quarter note")));
        QVERIFY(pane.Report().contains(QStringLiteral("conversion to format 0: 3 song files")));
        QCOMPARE(pane.Picture().size(), QSize(DetailsPane::kPictureWidth, DetailsPane::kPictureHeight));

        SetCurrentRow(rows, 2);
        QVERIFY(inspected.wait());
        QVERIFY(pane.Report().contains(QStringLiteral("error: byte 34: unexpected end of file")));
        QCOMPARE(pane.findChild<QLabel*>()->text(), QStringLiteral("c.mid: damaged"));

        // Several rows: nothing to show.
        rows->selectionModel()->select(rows->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(inspected.wait());
        QVERIFY(pane.ShownPath().isEmpty());
        QVERIFY(pane.Report().isEmpty());
        QCOMPARE(pane.FileInfoCount(), 2);

        // Another window: its one row.
        std::string single = dir.File("a.mid");
        QVERIFY(harness.App().OpenDocumentFile(QPath(single)));
        QVERIFY(inspected.wait());
        QCOMPARE(pane.ShownPath(), QPath(single));
        harness.Trigger(kIdFileClose);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(inspected.wait());
        QVERIFY(pane.ShownPath().isEmpty());  // the Browse window has two rows selected
    }

    // A file no one here wrote: a karaoke song, its notes in one track and its lyrics in another.
    void showsASongOfThePeerCollection()
    {
        const QString path = QStringLiteral(CADENZOR_TESTDATA_DIR "/peer-midi/test-karaoke-kar.mid");
        if (!QFileInfo::exists(path))
            QSKIP("no peer MIDI files");
        DetailsPane pane;
        pane.show();
        pane.ShowPath(path);
        pane.Flush();
        QCOMPARE(pane.findChild<QLabel*>()->text(), QStringLiteral("test-karaoke-kar.mid: ok"));
        const QString report = pane.Report();
        QVERIFY(report.startsWith(QStringLiteral("format 1, 3 tracks (3 declared), 100 ticks per quarter note\n"
                                                 "duration 0:10.600, 1590 ticks")));
        QVERIFY(report.contains(QStringLiteral("track 3: 60 events, 29 notes, ends at tick 1590\n"
                                               "  channel 1: 29 notes C4 to C5, program 11 Vibraphone")));
        // Its one channel fills the roll in its colour, under the one tempo's tick.
        const QImage picture = pane.Picture();
        int channelPixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                channelPixels += picture.pixel(x, y) == ChannelColour(0).rgb();
        QVERIFY2(channelPixels > picture.width() * picture.height() / 50, qPrintable(QString::number(channelPixels)));
        QCOMPARE(picture.pixel(0, 1), TempoMarkColour().rgb());
    }

    void closesAndComesBackFromTheWindowsContextMenu()
    {
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();
        frame.show();
        DetailsPane& pane = *frame.Details();
        pane.close();
        QVERIFY(!pane.isVisible());
        // The menu of the toolbar and dock area, as a right click opens it.
        std::unique_ptr<QMenu> menu(frame.createPopupMenu());
        QAction* toggle = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == pane.windowTitle())
                toggle = action;
        }
        QVERIFY(toggle != nullptr);
        QVERIFY(!toggle->isChecked());
        toggle->trigger();
        QVERIFY(pane.isVisible());
    }

    void inspectsOnlyTheRowTheSelectionSettlesOn()
    {
        TempDir dir;
        for (const char* name : {"1.mid", "2.mid", "3.mid", "4.mid", "5.mid"})
            fixtures::Format1().WriteTo(dir.File(name));
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();
        frame.show();
        Browse(harness, dir);
        QTreeView* rows = Rows(frame);
        rows->setFocus();
        SetCurrentRow(rows, 0);
        QSignalSpy inspected(frame.Details(), &DetailsPane::Inspected);
        QVERIFY(inspected.wait());
        // Arrow keys faster than the pause: one inspection, of the last row.
        for (int press = 0; press < 4; ++press)
            QTest::keyClick(rows, Qt::Key_Down);
        QVERIFY(inspected.wait());
        QCOMPARE(frame.Details()->FileInfoCount(), 2);
        QCOMPARE(frame.Details()->ShownPath(), QPath(dir.File("5.mid")));
    }

    void keepsItsResultWhileTheFileIsUnchanged()
    {
        TempDir dir;
        std::string path = dir.File("song.mid");
        fixtures::Format1().WriteTo(path);
        DetailsPane pane;
        pane.show();
        pane.ShowPath(QPath(path));
        pane.Flush();
        QCOMPARE(pane.FileInfoCount(), 1);
        pane.ShowPath(QPath(path));
        pane.Flush();
        QCOMPARE(pane.FileInfoCount(), 1);

        // Converted in place, say: inspected again.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fixtures::Format2(5).WriteTo(path);
        pane.ShowPath(QPath(path));
        pane.Flush();
        QCOMPARE(pane.FileInfoCount(), 2);
        QVERIFY(pane.Report().startsWith(QStringLiteral("format 2, 5 tracks")));
    }

    void showsAConvertedFileAsItIsNow()
    {
        TempDir dir;
        const std::string song = dir.File("song.mid");
        fixtures::Format0().WriteTo(song);
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();
        frame.show();
        QVERIFY(harness.App().OpenDocumentFile(QPath(song)));
        SelectRows(frame.ActiveView(), {0});
        DetailsPane& pane = *frame.Details();
        pane.Flush();
        QVERIFY(pane.Report().startsWith(QStringLiteral("format 0")));
        harness.Trigger(kIdConvertTo1);
        pane.Flush();
        QVERIFY2(pane.Report().startsWith(QStringLiteral("format 1")), qPrintable(pane.Report()));
    }

    void waitsWhileHidden()
    {
        TempDir dir;
        std::string path = dir.File("song.mid");
        fixtures::Format0().WriteTo(path);
        QWidget window;
        auto* pane = new DetailsPane(&window);
        window.show();
        pane->hide();
        QSignalSpy inspected(pane, &DetailsPane::Inspected);
        pane->ShowPath(QPath(path));
        QVERIFY(!inspected.wait(3 * DetailsPane::kSettleMilliseconds));
        QCOMPARE(pane->FileInfoCount(), 0);
        pane->show();
        QVERIFY(inspected.wait());
        QCOMPARE(pane->ShownPath(), QPath(path));
    }

    void drawsEachChannelInItsColourWithTheMarks()
    {
        PianoRollGrid grid;
        grid.AddNote(0, 60, 0, 500);
        grid.AddNote(9, 48, 500, 1000);
        grid.AddMark(750, PianoRollGrid::kTempoMark);
        const QSize size(400, 140);
        QImage image = DrawPianoRoll(grid, size, QStringLiteral("0:01.000"));
        QCOMPARE(image.size(), size);
        // Pitches 46 to 62, grown on both sides to two octaves (42 to 65), in the 124 pixels above the
        // legend.
        auto pixel = [&](int x, int pitch) {
            const double rowHeight = 124.0 / 24;
            return image.pixelColor(x, static_cast<int>((65 - pitch + 0.5) * rowHeight));
        };
        QCOMPARE(pixel(100, 60).rgb(), ChannelColour(0).rgb());
        QCOMPARE(pixel(350, 60).rgb(), QColor(28, 30, 36).rgb());
        QCOMPARE(pixel(250, 48).rgb(), ChannelColour(9).rgb());
        // The tempo change ticks the top edge and leaves the notes' rows alone.
        QCOMPARE(image.pixelColor(300, 2).rgb(), TempoMarkColour().rgb());
        QCOMPARE(pixel(300, 50).rgb(), QColor(28, 30, 36).rgb());
        // Where a damaged file's read stopped: a line across every row.
        grid.AddMark(900, PianoRollGrid::kDamageMark);
        image = DrawPianoRoll(grid, size);
        QCOMPARE(image.pixelColor(360, 2).rgb(), DamageMarkColour().rgb());
        QCOMPARE(pixel(360, 60).rgb(), DamageMarkColour().rgb());
        QVERIFY(ChannelColour(0) != ChannelColour(9));

        // A file of any length fills the same image.
        grid.AddNote(1, 70, uint64_t{1} << 36, (uint64_t{1} << 36) + 10);
        QCOMPARE(DrawPianoRoll(grid, size).size(), size);
    }
};

CADENZOR_QTEST(tst_DetailsPane)
#include "tst_DetailsPane.moc"
