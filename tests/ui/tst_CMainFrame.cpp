// The main frame: menus 128 and 129 by the active window, the toolbar, the status bar, the
// window commands and files dropped on it.
#include "app/ui/ChildFrame.h"
#include "app/ui/DocumentTemplate.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/ui/AppHarness.h"
#include "tests/ui/QtTestRegistry.h"

#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <filesystem>

// Drives the whole application through AppHarness and reads the results from the live frame: menu
// text, titles, actions, status bar labels and MDI windows. A slot that needs songs writes them to
// the shared folder first, then builds a harness, opens files through the application or by a sent
// drop event, and triggers commands by id. Exact strings are compared, so a change to a caption,
// shortcut or prompt has to be made here too. Closing a window takes effect through deferred
// deletion, so those slots flush the pending deletes before they count windows.
class tst_CMainFrame : public QObject {
    Q_OBJECT

private:
    // Shared by the slots that run on this object, so a file one slot wrote is still there for the
    // next. Two slots use song.mid with different fixtures, and each writes it again before
    // opening it.
    TempDir m_dir;

private slots:
    // Qt Test calls this after each slot. The harness is local to its slot and gone by then, so a
    // top-level widget still alive here is one that its owner left behind.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // With nothing opened the frame has to show the plain menu and a title without a document
    // part.
    void startsWithoutDocumentWindowOnMenu128()
    {
        AppHarness harness(m_dir.Path());
        QVERIFY(harness.Started());
        CMainFrame& frame = harness.Frame();
        QVERIFY(frame.MdiArea()->subWindowList().isEmpty());
        QCOMPARE(frame.ShownMenu(), kIdrMainFrame);
        QCOMPARE(frame.windowTitle(), QStringLiteral("CADENZOR"));
        // In this layout a separator reads as "-", a disabled entry ends in "(grayed)" and a
        // shortcut follows a tab. There is no Window menu until a document window exists.
        QCOMPARE(
            MenuLayout(frame.menuBar()),
            QStringList({"&File: &Open...\tCtrl+O | &Browse...\tCtrl+B | - | Recent File (grayed) | - | E&xit\tCtrl+Q",
                         "F&ormat: check midi file format",
                         "&Help: &About CADENZOR... | - | &Help | Help about MIDI &formats"}));
        // Menu 128 does not list the conversions, but the toolbar has buttons for them, so their
        // actions must exist and be disabled here.
        for (int id : {kIdConvertTo0, kIdConvertTo1, kIdConvertTo2})
            QVERIFY(!frame.Action(id)->isEnabled());
    }

    // Goes through a full cycle: opening a file switches menu and title, closing it has to bring
    // back both as they were at the start.
    void showsMenu129WhileDocumentWindowIsActive()
    {
        std::string song = m_dir.File("song.mid");
        fixtures::Format0().WriteTo(song);
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();
        QVERIFY(harness.App().OpenDocumentFile(QPath(song)));
        QCOMPARE(frame.ShownMenu(), kIdrListDocument);
        QCOMPARE(frame.windowTitle(), QStringLiteral("CADENZOR - song.mid"));
        // The one row is selected, so the commands to the other formats are enabled.
        QCOMPARE(
            MenuLayout(frame.menuBar()),
            QStringList({"&File: &Open...\tCtrl+O | &Browse...\tCtrl+B | &Close | - | &1 " + QPath(song) +
                             " | - | E&xit\tCtrl+Q",
                         "F&ormat: convert to &0 (grayed) | convert to &1 | convert to &2 | - | check midi file format",
                         "&Window: &New Window | &Cascade | &Tile | &Arrange Icons | - | &1 song.mid",
                         "&Help: &About CADENZOR... | &Help | Help about MIDI &formats"}));

        // A maximised window shows its title in brackets, as the only one.
        frame.ActiveChild()->showMaximized();
        QCOMPARE(frame.windowTitle(), QStringLiteral("CADENZOR - [song.mid]"));
        frame.ActiveChild()->showNormal();
        QCOMPARE(frame.windowTitle(), QStringLiteral("CADENZOR - song.mid"));

        harness.Trigger(kIdFileClose);
        // Widgets released with deleteLater() stay in existence until this event is delivered.
        // Sending it at once spares the test a return to the main event loop, and the polling
        // check after it covers the rest.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(frame.MdiArea()->subWindowList().isEmpty());
        QCOMPARE(frame.ShownMenu(), kIdrMainFrame);
        QCOMPARE(frame.windowTitle(), QStringLiteral("CADENZOR"));
        // Closing the last window of a document has to remove the document as well, not just its
        // view.
        QVERIFY(harness.App().m_pListTemplate->Documents().empty());
    }

    void toolbarHoldsButtonsInOrderWithTooltipsAndPrompts()
    {
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();
        QToolBar* toolBar = frame.ToolBar();
        // Flattens the toolbar into one list with "-" for separators, so a single comparison
        // covers order, grouping and tooltips.
        QStringList buttons;
        for (QAction* action : toolBar->actions())
            buttons.append(action->isSeparator() ? QStringLiteral("-") : action->toolTip());
        QCOMPARE(buttons, QStringList({"Open", "Browse directory", "-", "convert to format 0", "convert to format 1",
                                       "convert to format 2", "-", "About MIDI formats", "Help", "About"}));
        // A separator has no icon of its own, so it is let through before the icon is looked at.
        for (QAction* action : toolBar->actions())
            QVERIFY(action->isSeparator() || !action->icon().isNull());
        QCOMPARE(frame.toolBarArea(toolBar), Qt::TopToolBarArea);
        QVERIFY(toolBar->isMovable() && toolBar->isFloatable());
        QCOMPARE(toolBar->allowedAreas(), Qt::AllToolBarAreas);
        QCOMPARE(frame.Action(kIdBrowse)->statusTip(),
                 QStringLiteral("Select a midi file in a directory, all files are collected from this directory"));
        // The comparison is exact, including the two spaces after "MIDI".
        QCOMPARE(frame.Action(kIdConvertTo0)->statusTip(),
                 QStringLiteral("convert to MIDI  format 0 (single track, multiple channels)"));
    }

    void acceleratorsOpenBrowseAndHelp()
    {
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();
        QCOMPARE(frame.Action(kIdFileOpen)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(frame.Action(kIdBrowse)->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
        QCOMPARE(frame.Action(kIdAppExit)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(frame.Action(kIdHelp)->shortcut(), QKeySequence(Qt::Key_F1));
    }

    void statusBarShowsReadyPromptsAndIndicators()
    {
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();
        QStatusBar* bar = frame.statusBar();
        // A null name matches a child of any name, so this takes the first QLabel directly under
        // the bar. A label placed ahead of "Ready" would be picked up instead.
        auto* ready = bar->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        QTRY_VERIFY(ready != nullptr && ready->isVisible());
        QCOMPARE(ready->text(), QStringLiteral("Ready"));
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("59138"))->text(), QStringLiteral("NUM"));
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("59139"))->text(), QStringLiteral("SCRL"));

        // The pointer over a toolbar button shows its command's prompt in place of "Ready".
        QTest::mouseMove(frame.ToolBar()->widgetForAction(frame.Action(kIdFileOpen)));
        QTRY_COMPARE(bar->currentMessage(), QStringLiteral("Open an existing document"));
        // A temporary message hides the bar's normal widgets, and clearing it shows them again.
        // The message is cleared by hand here, so the pointer can stay on the button.
        QVERIFY(!ready->isVisible());
        bar->clearMessage();
        QVERIFY(ready->isVisible());
    }

    // Two windows on one document get ":1" and ":2", while the frame's title keeps the plain
    // document name. Once one of them is left, the number has to go.
    void newWindowNumbersTitlesAndWindowListFollows()
    {
        std::string song = m_dir.File("song.mid");
        fixtures::Format1().WriteTo(song);
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();
        harness.App().OpenDocumentFile(QPath(song));
        harness.Trigger(kIdWindowNew);
        // The list comes in creation order by default, so index 0 is the window from opening the
        // file and index 1 the one from New Window.
        QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList();
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows[0]->windowTitle(), QStringLiteral("song.mid:1"));
        QCOMPARE(windows[1]->windowTitle(), QStringLiteral("song.mid:2"));
        QCOMPARE(frame.windowTitle(), QStringLiteral("CADENZOR - song.mid"));
        QCOMPARE(MenuLayout(frame.menuBar()).at(2),
                 QStringLiteral(
                     "&Window: &New Window | &Cascade | &Tile | &Arrange Icons | - | &1 song.mid:1 | &2 song.mid:2"));
        // The second window has a view of its own, which must hold the same row: the path, a tab
        // and 1 for the Format1 fixture.
        QCOMPARE(RowTexts(qobject_cast<CChildFrame*>(windows[1])->View()), QStringList({QPath(song) + "\t1"}));

        windows[0]->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(frame.MdiArea()->subWindowList().size(), 1);
        QCOMPARE(frame.MdiArea()->subWindowList().at(0)->windowTitle(), QStringLiteral("song.mid"));
        // The document has to outlive its first window, because the second one still shows it.
        QCOMPARE(harness.App().m_pListTemplate->Documents().size(), size_t(1));
    }

    void arrangeIconsLinesUpMinimisedWindowsAtTheBottom()
    {
        std::string first = m_dir.File("first.mid");
        std::string second = m_dir.File("second.mid");
        fixtures::Format0().WriteTo(first);
        fixtures::Format0().WriteTo(second);
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();
        harness.App().OpenDocumentFile(QPath(first));
        harness.App().OpenDocumentFile(QPath(second));
        QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList();
        for (QMdiSubWindow* window : windows) {
            window->showMinimized();
            // Puts both windows on the same spot away from the edges, so the positions checked
            // below can only come from the arrange command.
            window->move(40, 40);
        }
        harness.Trigger(kIdWindowArrange);
        int bottom = frame.MdiArea()->viewport()->height();
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height. In
        // a viewport 600 high, a window 30 high at y 570 has bottom 599, and adding 1 gives 600.
        QCOMPARE(windows[0]->geometry().bottom() + 1, bottom);
        QCOMPARE(windows[1]->geometry().bottom() + 1, bottom);
        QCOMPARE(windows[0]->x(), 0);
        // The second window starts exactly where the first one ends, with no gap between them.
        QCOMPARE(windows[1]->x(), windows[0]->width());
    }

    // Sends hand-made drag and drop events straight to the frame. sendEvent() returns after the
    // handler has run and the window counts are not polled, so the files must be opened within the
    // drop event itself.
    void droppedFilesOpenAsDocuments()
    {
        std::string song = m_dir.File("dropped.mid");
        std::string text = m_dir.File("notes.txt");
        fixtures::Format0().WriteTo(song);
        SmfBuilder::WriteFileBytes(text, fixtures::NotMidi());
        AppHarness harness(m_dir.Path());
        CMainFrame& frame = harness.Frame();

        QMimeData textOnly;
        textOnly.setText(QStringLiteral("hello"));
        // Plain text carries no URLs, so the frame must leave this event unaccepted.
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &refused);
        QVERIFY(!refused.isAccepted());

        QMimeData files;
        // A song and a text file in one drop: the drag is accepted as a whole, and each file is
        // then judged by itself, which gives one window and no message box.
        files.setUrls({QUrl::fromLocalFile(QPath(song)), QUrl::fromLocalFile(QPath(text))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &drop);
        QCOMPARE(frame.MdiArea()->subWindowList().size(), 1);
        QCOMPARE(frame.MdiArea()->subWindowList().at(0)->windowTitle(), QStringLiteral("dropped.mid"));
        QVERIFY(harness.ui.messages.isEmpty());
        // The text file opened nothing, and the status bar says why.
        QCOMPARE(frame.statusBar()->currentMessage(), QPath(text) + " is not a MIDI file");

        // A dropped folder is browsed.
        std::filesystem::create_directory(m_dir.File("folder"));
        fixtures::Format1().WriteTo(m_dir.File("folder/inside.mid"));
        QMimeData folder;
        folder.setUrls({QUrl::fromLocalFile(QPath(m_dir.File("folder")))});
        QDragEnterEvent folderEnter(QPoint(10, 10), Qt::CopyAction, &folder, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &folderEnter);
        QDropEvent folderDrop(QPointF(10, 10), Qt::CopyAction, &folder, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &folderDrop);
        // The window of dropped.mid is still open, so the folder's window is the second, at index
        // 1. Its title is the folder's path with a closing slash.
        QCOMPARE(frame.MdiArea()->subWindowList().size(), 2);
        auto* browsed = qobject_cast<CChildFrame*>(frame.MdiArea()->subWindowList().at(1));
        QCOMPARE(browsed->windowTitle(), QPath(m_dir.File("folder/")));
        QCOMPARE(RowTexts(browsed->View()), QStringList({QPath(m_dir.File("folder/inside.mid")) + "\t1"}));
    }
};

CADENZOR_QTEST(tst_CMainFrame)
#include "tst_CMainFrame.moc"
