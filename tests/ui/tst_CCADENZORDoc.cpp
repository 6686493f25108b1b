// The list document in its windows: Open of one file, Browse of a directory.
#include "app/ui/ChildFrame.h"
#include "app/ui/DocumentTemplate.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/ui/AppHarness.h"
#include "tests/ui/QtTestRegistry.h"

#include <QMdiArea>
#include <QTest>

#include <filesystem>

// Runs the Open and Browse commands with scripted file dialog answers and checks the windows,
// titles, rows and messages that follow. The TempDir is declared before the AppHarness, so the
// harness is destroyed before the directory it works on. Answers go into harness.ui ahead of
// Trigger, which has used them by the time it returns; the dialog settings and messages are then
// read back from harness.ui. Open shows no window when the file yields no list, while Browse takes
// just the directory of the chosen file and shows a window even for an empty list.
class tst_CCADENZORDoc : public QObject {
    Q_OBJECT

private:
    static CCADENZORView* ActiveView(AppHarness& harness) { return harness.Frame().ActiveView(); }

private slots:
    // Qt Test calls this after each test function and each data row. The harness is a local of the
    // test and is gone by then, so a window that outlives it fails here.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void openingMidiFileShowsWindowOfThatFile()
    {
        TempDir dir;
        std::string song = dir.File("song.mid");
        // Three songs, yet the row checked below ends in 2: the figure after the tab is the file's
        // format, not its song count.
        fixtures::Format2(3).WriteTo(song);
        AppHarness harness(dir.Path());
        harness.ui.fileChoices.push_back(QPath(song));
        harness.Trigger(kIdFileOpen);
        QCOMPARE(
            harness.ui.fileDialogFilters,
            QStringList({"MIDI Files (*.mid);;Karaoke Midi Files (*.kar);;RIFF Midi Files (*.rmi);;All Files (*)"}));
        QCOMPARE(harness.ui.fileDialogSuffixes, QStringList({"mid"}));
        QCOMPARE(harness.ui.fileDialogMustExist, QList<bool>({true}));
        QCOMPARE(harness.Frame().MdiArea()->subWindowList().size(), 1);
        QCOMPARE(harness.Frame().ActiveChild()->windowTitle(), QStringLiteral("song.mid"));
        QCOMPARE(RowTexts(ActiveView(harness)), QStringList({QPath(song) + "\t2"}));
        QVERIFY(!ActiveView(harness)->GetDocument().IsModified());
    }

    void openingFileThatGivesNoListOpensNoWindow_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("text file, no message of ours") << true << QStringList();
        // The path lies in a TempDir that does not exist yet when this table is built, so the text
        // keeps its %1 until the test fills it in.
        QTest::newRow("missing file, the framework's message") << false << QStringList({"Cannot open the file %1."});
    }
    void openingFileThatGivesNoListOpensNoWindow()
    {
        QFETCH(bool, exists);
        QFETCH(QStringList, messages);
        TempDir dir;
        std::string path = dir.File("readme.txt");
        if (exists)
            SmfBuilder::WriteFileBytes(path, fixtures::NotMidi());
        AppHarness harness(dir.Path());
        // The scripted dialog hands over this path even when the file is missing, so the refusal
        // has to come from opening the document.
        harness.ui.fileChoices.push_back(QPath(path));
        harness.Trigger(kIdFileOpen);
        QVERIFY(harness.Frame().MdiArea()->subWindowList().isEmpty());
        QVERIFY(harness.App().m_pListTemplate->Documents().empty());
        for (QString& message : messages)
            message = message.arg(QPath(path));
        QCOMPARE(harness.ui.messages, messages);
        QCOMPARE(harness.Frame().ShownMenu(), kIdrMainFrame);
    }

    void openingAnOpenPathActivatesItsWindow()
    {
        TempDir dir;
        std::string first = dir.File("first.mid");
        std::string second = dir.File("second.mid");
        fixtures::Format0().WriteTo(first);
        fixtures::Format1().WriteTo(second);
        AppHarness harness(dir.Path());
        CCADENZORDoc* firstDocument = harness.App().OpenDocumentFile(QPath(first));
        harness.App().OpenDocumentFile(QPath(second));
        QCOMPARE(harness.App().OpenDocumentFile(QPath(first)), firstDocument);
        QCOMPARE(harness.Frame().MdiArea()->subWindowList().size(), 2);
        // The second file's window was in front, so this holds only if the repeated open brought
        // the first one back.
        QCOMPARE(&ActiveView(harness)->GetDocument(), firstDocument);
    }

    void browseListsEveryMidiFileOfTheDirectory()
    {
        TempDir dir;
        fixtures::Format0().WriteTo(dir.File("a.mid"));
        SmfBuilder::WriteFileBytes(dir.File("b.txt"), fixtures::NotMidi());
        fixtures::Format1().WriteTo(dir.File("c.kar"));
        // A directory whose name ends in .mid: the expected rows contain neither d.mid itself nor
        // the file inside it, so Browse goes by regular files and does not descend.
        std::filesystem::create_directory(dir.File("d.mid"));
        fixtures::Format0().WriteTo(dir.File("d.mid/inner.mid"));
        AppHarness harness(dir.Path());
        QString chosen = QPath(dir.File("a.mid"));
        harness.ui.fileChoices.push_back(chosen);
        harness.Trigger(kIdBrowse);

        QCOMPARE(
            harness.ui.fileDialogFilters,
            QStringList({"Midi Files (*.mid);;Karaoke Midi Files (*.kar);;RIFF Midi Files (*.rmi);;All Files (*)"}));
        QCOMPARE(harness.ui.fileDialogMustExist, QList<bool>({false}));
        QString directory = QPath(dir.Path()) + "/";
        QCOMPARE(harness.Frame().ActiveChild()->windowTitle(), directory);
        QCOMPARE(RowTexts(ActiveView(harness)), QStringList({directory + "a.mid\t0", directory + "c.kar\t1"}));
        // A Browse list has no path name, so it stays out of the recent file list.
        QVERIFY(ActiveView(harness)->GetDocument().GetPathName().isEmpty());
        QVERIFY(MenuLayout(harness.Frame().menuBar()).at(0).contains("Recent File (grayed)"));
    }

    void browseOfDirectoryWithoutMidiFilesGivesEmptyTitledList()
    {
        TempDir dir;
        std::filesystem::create_directory(dir.File("songs"));
        std::filesystem::create_directory(dir.File("songs/sub"));
        SmfBuilder::WriteFileBytes(dir.File("songs/readme.txt"), fixtures::NotMidi());
        AppHarness harness(dir.Path());
        // A file that is no MIDI file can still be chosen, as it serves only to name songs/, the
        // directory to list.
        harness.ui.fileChoices.push_back(QPath(dir.File("songs/readme.txt")));
        harness.Trigger(kIdBrowse);
        QCOMPARE(harness.Frame().MdiArea()->subWindowList().size(), 1);
        QCOMPARE(harness.Frame().ActiveChild()->windowTitle(), QPath(dir.File("songs/")));
        QVERIFY(RowTexts(ActiveView(harness)).isEmpty());
        QVERIFY(harness.ui.messages.isEmpty());
    }

    void browseCancelledOpensNothing()
    {
        TempDir dir;
        AppHarness harness(dir.Path());
        // An empty optional stands for a file dialog that was cancelled.
        harness.ui.fileChoices.push_back(std::nullopt);
        harness.Trigger(kIdBrowse);
        QVERIFY(harness.Frame().MdiArea()->subWindowList().isEmpty());
        QVERIFY(harness.ui.messages.isEmpty());
    }
};

CADENZOR_QTEST(tst_CCADENZORDoc)
#include "tst_CCADENZORDoc.moc"
