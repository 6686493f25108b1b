// The application: the profile across restarts, the check option, the recent file list, the
// help documents (and the help window where no program opens them), the About box, files from
// the command line and from a second start.
#include "app/ui/AboutDialog.h"
#include "app/ui/DocumentTemplate.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/SingleInstance.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/ui/AppHarness.h"
#include "tests/ui/QtTestRegistry.h"

#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <filesystem>
#include <unistd.h>

namespace {

// A shell script that stands in for the desktop's opener.
void WriteOpener(const std::string& path, const QString& body)
{
    QFile file(QPath(path));
    file.open(QIODevice::WriteOnly);
    file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    file.close();
    // The "#!/bin/sh" line makes the script a program of its own only if it may be executed.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The texts a help document must hold, as its test lists them.
QStringList Phrases(const QString& document)
{
    // Takes the document's bare name: "format" reads format_phrases.txt. Blank lines and lines
    // starting with "#" are not phrases.
    QFile file(QStringLiteral(CADENZOR_PHRASES_DIR "/%1_phrases.txt").arg(document));
    file.open(QIODevice::ReadOnly);
    QStringList phrases;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            phrases.append(line);
    return phrases;
}

}  // namespace

// Each test declares its TempDir before the application, so the application is destroyed first and
// the directory is still there while it shuts down. Profiles and documents are not shared between
// tests.
class tst_CCADENZORApp : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after every test function and data row, when their locals are gone. A
    // window that outlives its application fails the test that left it.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void checkOptionAndBrowsePathSurviveRestart()
    {
        TempDir dir;
        fixtures::Format0().WriteTo(dir.File("a.mid"));
        QString chosen = QPath(dir.File("a.mid"));
        {
            // The block ends the first run: the harness's destructor calls ExitInstance before the
            // profile is read below.
            AppHarness harness(dir.Path());
            QCOMPARE(harness.App().m_bCheckFormat, 0);
            // The first Browse is cancelled and the second chooses a.mid. Both start with an empty
            // name, so the cancelled one stored nothing.
            harness.ui.fileChoices.push_back(std::nullopt);
            harness.Trigger(kIdBrowse);
            harness.ui.fileChoices.push_back(chosen);
            harness.Trigger(kIdBrowse);
            // The first dialog starts empty.
            QCOMPARE(harness.ui.fileDialogInitialNames, QStringList({"", ""}));
            harness.Trigger(kIdCheckFormat);
            QVERIFY(harness.Frame().Action(kIdCheckFormat)->isChecked());
        }
        // Read with QSettings rather than the application's own Profile, as an independent check
        // of the file.
        QSettings written(QPath(dir.File("cadenzor.ini")), QSettings::IniFormat);
        QCOMPARE(written.value("Settings/CheckFormat").toString(), QStringLiteral("1"));
        // Despite its name, BrowseDir holds the whole path of the chosen file.
        QCOMPARE(written.value("Settings/BrowseDir").toString(), chosen);

        AppHarness restarted(dir.Path());
        QCOMPARE(restarted.App().m_bCheckFormat, 1);
        QVERIFY(restarted.Frame().Action(kIdCheckFormat)->isChecked());
        // Cancel keeps the stored path, which the next dialog starts from.
        restarted.ui.fileChoices = {std::nullopt, std::nullopt};
        restarted.Trigger(kIdBrowse);
        restarted.Trigger(kIdBrowse);
        QCOMPARE(restarted.ui.fileDialogInitialNames, QStringList({chosen, chosen}));
        restarted.Trigger(kIdCheckFormat);
        // Exits now so that the profile can be read while the harness is still in scope; the
        // destructor's second Exit finds no application and returns.
        restarted.Exit();
        QSettings rewritten(QPath(dir.File("cadenzor.ini")), QSettings::IniFormat);
        QCOMPARE(rewritten.value("Settings/CheckFormat").toString(), QStringLiteral("0"));
    }

    void checkOptionAppliesFromTheNextProbe()
    {
        TempDir dir;
        std::string damaged = dir.File("damaged.mid");
        // The header is intact and says format 0, but the track ends early. Only a check that
        // reads the whole file can tell, so the row shows "0" without the option and "error" with
        // it.
        SmfBuilder::WriteFileBytes(damaged, fixtures::CutShortFormat0());
        AppHarness harness(dir.Path());
        harness.ui.fileChoices = {QPath(damaged), QPath(damaged)};
        harness.Trigger(kIdBrowse);
        CCADENZORView* unchecked = harness.Frame().ActiveView();
        QCOMPARE(RowTexts(unchecked), QStringList({QPath(damaged) + "\t0"}));
        harness.Trigger(kIdCheckFormat);
        // Switching the option on does not probe rows already listed; the same file has to be
        // browsed again to show the error.
        QCOMPARE(RowTexts(unchecked), QStringList({QPath(damaged) + "\t0"}));
        harness.Trigger(kIdBrowse);
        QCOMPARE(RowTexts(harness.Frame().ActiveView()), QStringList({QPath(damaged) + "\terror"}));
    }

    void recentFilesListNineMostRecentFirstAcrossRestarts()
    {
        TempDir dir;
        QStringList paths;
        // Ten files for a list of nine: song0, opened first, drops off.
        for (int n = 0; n < 10; ++n) {
            std::string path = dir.File("song" + std::to_string(n) + ".mid");
            fixtures::Format0().WriteTo(path);
            paths.append(QPath(path));
        }
        {
            AppHarness harness(dir.Path());
            for (const QString& path : paths)
                harness.App().OpenDocumentFile(path);
        }
        AppHarness harness(dir.Path());
        QStringList file = MenuLayout(harness.Frame().menuBar()).at(0).split(" | ");
        // Three entries stand before the nine recent files and two after them. Index 3 is
        // therefore "&1" with song9, and index 11 is "&9" with song1.
        QCOMPARE(file.size(), 3 + 9 + 2);
        QCOMPARE(file.at(3), "&1 " + paths.at(9));
        QCOMPARE(file.at(11), "&9 " + paths.at(1));

        // An entry whose file is gone leaves the list when chosen.
        std::filesystem::remove(paths.at(8).toStdString());
        // Index 4 in the File menu is "&2", song8, whose file has just been removed.
        QAction* second = harness.Frame().menuBar()->actions().at(0)->menu()->actions().at(4);
        second->trigger();
        // Choosing the missing file opens no window.
        QVERIFY(harness.Frame().MdiArea()->subWindowList().isEmpty());
        file = MenuLayout(harness.Frame().menuBar()).at(0).split(" | ");
        // With song8 gone, song7 moves up from "&3" to "&2".
        QCOMPARE(file.at(4), "&2 " + paths.at(7));
        // Choosing an entry opens it and brings it to the top.
        harness.Frame().menuBar()->actions().at(0)->menu()->actions().at(4)->trigger();
        QCOMPARE(harness.Frame().ActiveChild()->windowTitle(), QStringLiteral("song7.mid"));
        // The chosen entry has gone from "&2" to "&1". It is looked up at index 4 rather than 3,
        // now that a document window is open.
        QCOMPARE(MenuLayout(harness.Frame().menuBar()).at(0).split(" | ").at(4), "&1 " + paths.at(7));
    }

    void missingFormatsDocumentIsReportedWithItsFullPath()
    {
        TempDir dir;
        AppHarness harness(dir.Path());
        harness.Trigger(kIdHelpFormats);
        // The harness's default opener, "true", succeeds whatever it is given, so this message has
        // to come from the application finding no such file.
        QCOMPARE(harness.ui.messages, QStringList({"The file " + QPath(dir.File("format.doc")) + " was not found."}));
    }

    void openerResultsGiveTheShellMessages_data()
    {
        // The opener column is the body of the shell script, whose exit status the application
        // turns into a message. An empty one means that no script is written; "%1" stands for the
        // document's path.
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << "exit 0" << QString();
        QTest::newRow("file missing") << "exit 2"
                                      << "The file %1 was not found.";
        QTest::newRow("no handler") << "exit 3"
                                    << "There is no application associated with the extension of file %1";
        QTest::newRow("action failed") << "exit 4"
                                       << "The operating system denied access to file %1";
        QTest::newRow("no opener at all")
            << QString() << "There is no application associated with the extension of file %1";
    }
    void openerResultsGiveTheShellMessages()
    {
        QFETCH(QString, opener);
        QFETCH(QString, message);
        TempDir dir;
        std::string document = dir.File("cadenzor.doc");
        // The document has to exist, or the application would report it missing itself. It is no
        // real help text and has no .html beside it; with the real files in place, the help window
        // test below expects a window instead of a message.
        SmfBuilder::WriteFileBytes(document, fixtures::NotMidi());
        std::string script = dir.File("opener.sh");
        if (!opener.isEmpty())
            WriteOpener(script, opener);
        // The script's path is passed even when no script was written, which is the "no opener at
        // all" case.
        AppHarness harness(dir.Path(), {}, QPath(script));
        QStringList expected;
        if (!message.isEmpty())
            expected.append(message.arg(QPath(document)));
        harness.Trigger(kIdHelp);
        // An empty list would match at once, before the opener has finished. The wait gives an
        // unwanted message time to appear.
        if (expected.isEmpty())
            QTest::qWait(300);
        QTRY_COMPARE(harness.ui.messages, expected);
    }

    void helpWindowShowsBothDocumentsWhereNoProgramOpensThem_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("no handler") << "exit 3";
        QTest::newRow("action failed") << "exit 4";
        QTest::newRow("other failure") << "exit 1";
        QTest::newRow("no opener at all") << QString();
    }
    void helpWindowShowsBothDocumentsWhereNoProgramOpensThem()
    {
        QFETCH(QString, opener);
        TempDir dir;
        // Copies the real help documents, each as .doc and .html, into the directory the
        // application takes its help from.
        for (const char* file : {"cadenzor.doc", "cadenzor.html", "format.doc", "format.html"})
            std::filesystem::copy_file(std::string(CADENZOR_HELP_DIR) + "/" + file, dir.File(file));
        std::string script = dir.File("opener.sh");
        if (!opener.isEmpty())
            WriteOpener(script, opener);
        AppHarness harness(dir.Path(), {}, QPath(script));
        // Both are asked for before either window is awaited, so one document's failed opener must
        // not disturb the other's.
        harness.Trigger(kIdHelp);
        harness.Trigger(kIdHelpFormats);
        const struct {
            const char* document;
            const char* title;
        } documents[] = {{"cadenzor", "CADENZOR User Guide"}, {"format", "MIDI File Formats 0, 1 and 2"}};
        for (const auto& document : documents) {
            QString name = QString::fromLatin1(document.document) + QStringLiteral(".doc");
            // The window can appear only after the opener has failed, so the test waits for it
            // before taking the pointer.
            QTRY_VERIFY(harness.App().HelpWindowOf(name) != nullptr);
            HelpWindow* window = harness.App().HelpWindowOf(name);
            QVERIFY(window->isVisible());
            QVERIFY2(window->windowTitle().startsWith(QString::fromLatin1(document.title)),
                     qPrintable(window->windowTitle()));
            QString text = window->PlainText();
            for (const QString& phrase : Phrases(QString::fromLatin1(document.document)))
                QVERIFY2(text.contains(phrase), qPrintable(name + ": " + phrase));
            // No RTF syntax shows through.
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\\\[a-z]+"))), qPrintable(name));
        }
        // The window takes the place of the error message, so a failed opener reports nothing
        // here.
        QCOMPARE(harness.ui.messages, QStringList());
        // A second Help shows the same window again.
        HelpWindow* first = harness.App().HelpWindowOf(QStringLiteral("cadenzor.doc"));
        // Closing must only hide the window: the pointer is used again below, where the same
        // object has to come back.
        first->close();
        harness.Trigger(kIdHelp);
        QTRY_VERIFY(first->isVisible());
        QCOMPARE(harness.App().HelpWindowOf(QStringLiteral("cadenzor.doc")), first);
    }

    void aboutBoxShowsNameAndVersion()
    {
        TempDir dir;
        AppHarness harness(dir.Path());
        QString caption;
        QStringList texts;
        bool okIsDefault = false;
        // Runs inside Trigger, while the dialog is shown. It copies what it sees into locals,
        // because the dialog may be gone afterwards and QCOMPARE, which returns without a value on
        // failure, cannot be used in a lambda returning bool.
        harness.ui.onDialog = [&](QDialog& dialog) {
            caption = dialog.windowTitle();
            for (QLabel* label : dialog.findChildren<QLabel*>())
                texts.append(label->text());
            // Controls are found by object name, which is the resource id written as a number.
            auto* ok = dialog.findChild<QPushButton*>(QString::number(kIdOk));
            okIsDefault = ok && ok->isDefault() && ok->text() == QStringLiteral("OK");
            return true;
        };
        harness.Trigger(kIdAppAbout);
        QCOMPARE(harness.ui.dialogClasses, QStringList({"CAboutDialog"}));
        QCOMPARE(caption, QStringLiteral("About CADENZOR"));
        QVERIFY(texts.contains(QStringLiteral("CADENZOR Version 1.0")));
        QVERIFY(okIsDefault);
    }

    void fileOnTheCommandLineOpensAtStartUp()
    {
        TempDir dir;
        std::string song = dir.File("song.mid");
        fixtures::Format1().WriteTo(song);
        // The path goes to InitInstance with the start, so the window is there without any command
        // being triggered.
        AppHarness harness(dir.Path(), {QPath(song)});
        QCOMPARE(harness.Frame().MdiArea()->subWindowList().size(), 1);
        QCOMPARE(RowTexts(harness.Frame().ActiveView()), QStringList({QPath(song) + "\t1"}));
    }

    void secondStartHandsItsPathsToTheRunningInstance()
    {
        TempDir dir;
        std::string song = dir.File("song.mid");
        fixtures::Format0().WriteTo(song);
        // The process id and a local address keep the name apart from those of test runs going on
        // at the same time.
        QString name = QStringLiteral("cadenzor-test-%1-%2").arg(getpid()).arg(quintptr(&dir));
        // With nobody listening under the name, HandOver returns false, so a true below means that
        // the running instance took the paths.
        QVERIFY(!SingleInstance::HandOver(name, {QPath(song)}));

        ScriptedModalUi ui;
        QString base = QPath(dir.Path());
        // Built by hand because AppHarness leaves the last field, the instance name, empty.
        AppEnvironment environment{base + "/cadenzor.ini", base + "/", QStringLiteral("true"), name};
        {
            CCADENZORApp running(environment, ui);
            QVERIFY(running.InitInstance());
            QVERIFY(SingleInstance::HandOver(name, {QPath(song)}));
            // Both ends share this thread, so the document may open only once events are
            // processed, which QTRY_COMPARE does while it waits.
            QTRY_COMPARE(running.MainFrame()->MdiArea()->subWindowList().size(), 1);
            QCOMPARE(running.MainFrame()->ActiveChild()->windowTitle(), QStringLiteral("song.mid"));
            running.ExitInstance();
        }
        // Carries out the deletions still pending, as AppHarness::Exit does, so that cleanup finds
        // no window left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Registers the class during static initialisation, before main turns its slots into gtest cases.
CADENZOR_QTEST(tst_CCADENZORApp)
#include "tst_CCADENZORApp.moc"
