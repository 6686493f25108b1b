// The file list view: rows, sorting, the enabling of the convert commands, and conversions
// through the driver on real files.
#include "app/model/FormatProbe.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/FailureDialog.h"
#include "app/ui/PrefixDialog.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/ui/AppHarness.h"
#include "tests/ui/QtTestRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace {

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// A click on a column's header, where the user would click.
void ClickHeader(CCADENZORView* view, int column)
{
    QHeaderView* header = ListBoxOf(view)->header();
    // The middle of the section is clear of its edges, where a press would start resizing the
    // column instead of sorting. The position is relative to the viewport, which is also the
    // widget that receives the header's mouse events.
    QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

// Each test puts fixture files in a TempDir, opens a list on them through AppHarness, acts on the
// view and then checks rows, disk, status bar or recorded dialogs. Lists come from BrowseDirectory
// for a whole folder or from OpenDocumentFile for one file. Row numbers are places in the current
// sort order and filter, while entries stay the same when rows move. Dialogs raised during a
// conversion are answered by harness.ui.onDialog, which runs inside Trigger, so it has to be set
// beforehand and the locals it captures are read afterwards.
class tst_CCADENZORView : public QObject {
    Q_OBJECT

private:
    // Browses the test directory (the file chosen in it plays no part).
    static CCADENZORView* BrowseDirectory(AppHarness& harness, const TempDir& dir)
    {
        harness.ui.fileChoices.push_back(QPath(dir.File("any.mid")));
        // The new list's window is active once the command returns, which is why ActiveView gives
        // this list and not one opened earlier.
        harness.Trigger(kIdBrowse);
        return harness.Frame().ActiveView();
    }

    // The target is the format number and indexes the table directly, so it has to be 0, 1 or 2.
    static bool ConvertEnabled(AppHarness& harness, int target)
    {
        static const int kCommands[] = {kIdConvertTo0, kIdConvertTo1, kIdConvertTo2};
        return harness.Frame().Action(kCommands[target])->isEnabled();
    }

private slots:
    // Besides main windows this catches a progress, prefix or failure dialog that a conversion
    // leaves behind, in the test that caused it.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void rowsSortByAColumnEitherWayAndKeepTheSelection()
    {
        TempDir dir;
        fixtures::Format2(3).WriteTo(dir.File("c.mid"));
        fixtures::Format0().WriteTo(dir.File("a.mid"));
        SmfBuilder::WriteFileBytes(dir.File("0.mid"), fixtures::CutShortFormat0());
        fixtures::Format1().WriteTo(dir.File("B.mid"));
        AppHarness harness(dir.Path());
        // Switched on before the list is built, so the damaged 0.mid reads "error" from the start.
        // failuresAreListedWithTheirReasons leaves the check off, and there the row changes only
        // when its conversion fails.
        harness.Trigger(kIdCheckFormat);
        CCADENZORView* view = BrowseDirectory(harness, dir);
        // The damaged file is counted too: c, a, 0 and B make four.
        QCOMPARE(harness.Frame().statusBar()->currentMessage(), QStringLiteral("4 MIDI files"));
        QString d = QPath(dir.Path()) + "/";
        QHeaderView* header = ListBoxOf(view)->header();
        QCOMPARE(header->model()->headerData(FileListModel::kNameColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Filename"));
        QCOMPARE(header->model()->headerData(FileListModel::kFormatColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Format"));
        // Byte order: digits, then upper case, then lower case.
        QCOMPARE(RowTexts(view), QStringList({d + "0.mid\terror", d + "B.mid\t1", d + "a.mid\t0", d + "c.mid\t2"}));
        QCOMPARE(header->sortIndicatorSection(), int(FileListModel::kNameColumn));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        SelectRows(view, {1});  // B.mid
        ClickHeader(view, FileListModel::kFormatColumn);
        // By format, "error" comes after the numbers when ascending, and therefore first when the
        // order is reversed.
        QCOMPARE(RowTexts(view), QStringList({d + "a.mid\t0", d + "B.mid\t1", d + "c.mid\t2", d + "0.mid\terror"}));
        QCOMPARE(header->sortIndicatorSection(), int(FileListModel::kFormatColumn));
        // B.mid lands on row 1 again, so this check alone could not tell a kept file from a kept
        // row number. The reversed order below moves it to row 2 and settles that.
        QCOMPARE(SelectedRows(view), QList<int>({1}));
        // Again: the other way round, the indicator with it, the selection still on B.mid.
        ClickHeader(view, FileListModel::kFormatColumn);
        QCOMPARE(RowTexts(view), QStringList({d + "0.mid\terror", d + "c.mid\t2", d + "B.mid\t1", d + "a.mid\t0"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(SelectedRows(view), QList<int>({2}));
        QCOMPARE(view->CurrentPath(), QPath(dir.File("B.mid")));
        ClickHeader(view, FileListModel::kNameColumn);
        QCOMPARE(RowTexts(view).first(), d + "0.mid\terror");
        // A column newly clicked starts ascending, even though the format column was left
        // descending.
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // The size is in its own column; a damaged file tells why it is "error".
        QAbstractItemModel* rows = ListBoxOf(view)->model();
        QVERIFY(!rows->index(1, FileListModel::kSizeColumn).data().toString().isEmpty());
        // Back in name order, row 0 is the damaged 0.mid.
        QVERIFY2(rows->index(0, 0).data(Qt::ToolTipRole).toString().contains("offset 0x"),
                 qPrintable(rows->index(0, 0).data(Qt::ToolTipRole).toString()));
        // A Browse list names its folder in the title only.
        QVERIFY(ListBoxOf(view)->isColumnHidden(FileListModel::kFolderColumn));
        QVERIFY(!ListBoxOf(view)->isColumnHidden(FileListModel::kTracksColumn));
    }

    void filterNarrowsTheRowsByNameAndKeepsTheSelection()
    {
        TempDir dir;
        for (const char* name : {"Blues.mid", "bluegrass.mid", "rock.mid"})
            fixtures::Format0().WriteTo(dir.File(name));
        AppHarness harness(dir.Path());
        CCADENZORView* view = BrowseDirectory(harness, dir);
        // Upper case sorts first, so the rows are Blues.mid, bluegrass.mid, rock.mid, and 0 and 2
        // are the outer two.
        SelectRows(view, {0, 2});  // Blues.mid, rock.mid
        auto* filter = view->findChild<QLineEdit*>(QStringLiteral("filter"));
        QVERIFY(filter);
        // Typed in capitals to show that case is ignored: "BLUE" has to match both Blues.mid and
        // bluegrass.mid.
        QTest::keyClicks(filter, "BLUE");
        QString d = QPath(dir.Path()) + "/";
        QCOMPARE(RowTexts(view), QStringList({d + "Blues.mid\t0", d + "bluegrass.mid\t0"}));
        QCOMPARE(SelectedRows(view), QList<int>({0}));
        filter->clear();
        QCOMPARE(RowTexts(view).size(), 3);
        // A row that the filter hides loses its selection for good: rock.mid is back in the list,
        // but Blues.mid is still the one entry selected.
        QCOMPARE(view->SelectedEntries().size(), size_t(1));
    }

    void convertCommandsFollowTheSelection()
    {
        TempDir dir;
        fixtures::Format0().WriteTo(dir.File("a.mid"));
        fixtures::Format1().WriteTo(dir.File("b.mid"));
        SmfBuilder::WriteFileBytes(dir.File("c.mid"), fixtures::CutShortFormat0());
        SmfBuilder::WriteFileBytes(dir.File("d.mid"), fixtures::CutShortFormat0());
        AppHarness harness(dir.Path());
        harness.Trigger(kIdCheckFormat);
        CCADENZORView* view = BrowseDirectory(harness, dir);
        QTreeView* list = ListBoxOf(view);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);

        struct Case {
            // The lists' backing arrays live as long as the cases array because they are
            // initialized in place within it. A Case copied out of it would not keep its numbers
            // alive.
            std::initializer_list<int> rows;
            bool to0, to1, to2;
        };
        // A command is enabled when at least one selected readable row has a format other than the
        // target. For rows 1 and 3 only b.mid counts, as d.mid is an "error" row; b.mid is format
        // 1, so 0 and 2 are on and 1 is off. Rows 0 and 1 hold formats 0 and 1, so every target
        // has a row to convert.
        const Case cases[] = {
            {{}, false, false, false},   {{0}, false, true, true},
            {{0, 1}, true, true, true},  {{2, 3}, false, false, false},  // "error" rows only
            {{1, 3}, true, false, true},
        };
        for (const Case& check : cases) {
            SelectRows(view, check.rows);
            QCOMPARE(ConvertEnabled(harness, 0), check.to0);
            QCOMPARE(ConvertEnabled(harness, 1), check.to1);
            QCOMPARE(ConvertEnabled(harness, 2), check.to2);
        }
    }

    // A list of one file has its row selected without a click, both on opening and after OnUpdate,
    // so the convert commands are usable at once. Longer lists start with no selection, which
    // convertWithoutSelectionAsksForOne relies on.
    void singleRowIsSelectedAfterEveryRebuild()
    {
        TempDir dir;
        std::string song = dir.File("song.mid");
        fixtures::Format0().WriteTo(song);
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().OpenDocumentFile(QPath(song))->Views().front();
        QCOMPARE(SelectedRows(view), QList<int>({0}));
        QVERIFY(!ConvertEnabled(harness, 0) && ConvertEnabled(harness, 1) && ConvertEnabled(harness, 2));
        view->OnUpdate();
        QCOMPARE(SelectedRows(view), QList<int>({0}));
    }

    void listFillsItsWindowAndGrowsWithIt()
    {
        TempDir dir;
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().m_pListTemplate->OpenNewDocument()->Views().front();
        QMdiSubWindow* frame = FrameOf(view);
        QTreeView* list = ListBoxOf(view);
        frame->resize(400, 300);
        // The new size reaches the list through layout events, so they have to be handled before
        // the list is measured, here and again after maximizing.
        QApplication::processEvents();
        const QSize small = list->size();
        frame->showMaximized();
        QApplication::processEvents();
        QVERIFY(list->width() > small.width() && list->height() > small.height());
        // All but a small margin of the window's inside.
        QVERIFY2(list->width() > frame->widget()->width() - 20,
                 qPrintable(QStringLiteral("list %1 of %2").arg(list->width()).arg(frame->widget()->width())));
        // The columns span the rows' whole width: the name takes what the others leave.
        QCOMPARE(list->header()->length(), list->viewport()->width());
    }

    void listKeepsItsPlaceAndShowsTheSelectionAfterConversionAndSorting()
    {
        TempDir dir;
        constexpr int kFiles = 200;
        // Counting from 1000 keeps every number at four digits, so byte order equals numeric order
        // and row n is song(1000 + n).
        for (int file = 0; file < kFiles; ++file)
            fixtures::Format0().WriteTo(dir.File("song" + std::to_string(1000 + file) + ".mid"));
        AppHarness harness(dir.Path());
        CCADENZORView* view = BrowseDirectory(harness, dir);
        QTreeView* list = ListBoxOf(view);
        FrameOf(view)->resize(500, 300);
        QApplication::processEvents();
        // A row far down, scrolled to as a user would, then converted.
        const int entry = view->Model()->EntryAt(kFiles - 20);
        view->SelectEntries({entry});
        list->scrollTo(list->currentIndex());
        const int scrolled = list->verticalScrollBar()->value();
        // Without this the comparison after the conversion would prove nothing, since a list still
        // at the top would stay at 0 anyway.
        QVERIFY(scrolled > 0);
        harness.Trigger(kIdConvertTo1);
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
        // Sorted the other way, the selected row moves near the top, and the list follows it.
        ClickHeader(view, FileListModel::kNameColumn);
        QApplication::processEvents();
        // Reversing 200 rows takes the file from row 180 to row 199 - 180 = 19. The entry number
        // is unchanged by that, so the same file has to be found selected.
        QCOMPARE(view->SelectedEntries(), std::vector<int>({entry}));
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
    }

    void convertWithoutSelectionAsksForOne()
    {
        TempDir dir;
        fixtures::Format0().WriteTo(dir.File("a.mid"));
        // Two files are needed, because the row of a one-file list would be selected by itself.
        fixtures::Format0().WriteTo(dir.File("b.mid"));
        AppHarness harness(dir.Path());
        CCADENZORView* view = BrowseDirectory(harness, dir);
        // Called on the view directly, since the convert commands are disabled while nothing is
        // selected.
        view->ConvertSelection(1);
        QCOMPARE(harness.ui.messages,
                 QStringList({"This operation requires selection of one or more items in the list box."}));
        QVERIFY(!Exists(dir.File("a.bak")));
        QCOMPARE(RowTexts(view).size(), 2);
    }

    void convertsInPlaceWithBackupsAndUpdatesTheRow()
    {
        TempDir dir;
        std::string song = dir.File("song.mid");
        fixtures::Format0().WriteTo(song);
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().OpenDocumentFile(QPath(song))->Views().front();

        harness.Trigger(kIdConvertTo1);
        QCOMPARE(RowTexts(view), QStringList({QPath(song) + "\t1"}));
        // The backup holds the file as it was before the conversion, so it still probes as format
        // 0 while the song itself is now format 1.
        QCOMPARE(ProbeFormat(dir.File("song.bak"), true), 0);
        QCOMPARE(harness.Frame().statusBar()->currentMessage(), QPath(song) + " converted to format 1");
        harness.Trigger(kIdConvertTo2);
        QCOMPARE(RowTexts(view), QStringList({QPath(song) + "\t2"}));
        // song.bak is taken by the first conversion, so the second backup gets a number. The
        // format 0 original is not overwritten.
        QCOMPARE(ProbeFormat(dir.File("song1.bak"), true), 1);
        QVERIFY(harness.ui.messages.isEmpty());
    }

    void mixedSelectionConvertsOnlyWhatDiffers()
    {
        TempDir dir;
        fixtures::Format0().WriteTo(dir.File("a.mid"));
        fixtures::Format1().WriteTo(dir.File("b.mid"));
        AppHarness harness(dir.Path());
        CCADENZORView* view = BrowseDirectory(harness, dir);
        SelectRows(view, {0, 1});
        harness.Trigger(kIdConvertTo1);
        QString d = QPath(dir.Path()) + "/";
        QCOMPARE(RowTexts(view), QStringList({d + "a.mid\t1", d + "b.mid\t1"}));
        QVERIFY(Exists(dir.File("a.bak")));
        // b.mid already had the target format: it is skipped without being rewritten, so there is
        // nothing to back up.
        QVERIFY(!Exists(dir.File("b.bak")));
        // The selection survives the conversion, and the summary counts what happened.
        QCOMPARE(SelectedRows(view), QList<int>({0, 1}));
        // Both rows are format 1 by now, so format 1 has nothing left to convert while format 0
        // does.
        QVERIFY(ConvertEnabled(harness, 0) && !ConvertEnabled(harness, 1));
        QCOMPARE(harness.Frame().statusBar()->currentMessage(), QStringLiteral("1 converted, 0 failed, 1 skipped"));
    }

    void songsOfFormat2FileJoinTheListUnderTheConfirmedPrefix_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("to format 0") << 0;
        QTest::newRow("to format 1") << 1;
    }
    void songsOfFormat2FileJoinTheListUnderTheConfirmedPrefix()
    {
        QFETCH(int, target);
        TempDir dir;
        std::string medley = dir.File("medley.mid");
        fixtures::Format2(3).WriteTo(medley);
        AppHarness harness(dir.Path());
        CCADENZORDoc* document = harness.App().OpenDocumentFile(QPath(medley));
        CCADENZORView* view = document->Views().front();
        // Opens a second window on the same document. It is needed to see that both windows are
        // disabled during the conversion, and that only the converting one gets the new rows.
        harness.Trigger(kIdWindowNew);
        CCADENZORView* second = harness.Frame().ActiveView();
        // The new window took the focus, and the convert command works on the active view, so the
        // first one has to be made active again before the trigger.
        harness.Frame().MdiArea()->setActiveSubWindow(FrameOf(view));
        QCOMPARE(harness.Frame().ActiveView(), view);

        QString prompt;
        QString shownPrefix;
        QString folderShown;
        bool windowsDisabled = false;
        // Runs while the dialog is up, in the middle of Trigger; the returned value confirms or
        // cancels the dialog. Findings are stored in locals and checked after the trigger, because
        // QVERIFY leaves by a plain return, which does not fit a callback that returns bool.
        harness.ui.onDialog = [&](QDialog& dialog) {
            auto* prefixDialog = qobject_cast<CPrefixDialog*>(&dialog);
            if (!prefixDialog)
                return false;
            // Can only be seen from in here: the views are enabled again by the time Trigger
            // returns.
            windowsDisabled = !view->isEnabled() && !second->isEnabled();
            prompt = dialog.findChild<QLabel*>(QString::number(kIdcPrefixPrompt))->text();
            auto* edit = dialog.findChild<QLineEdit*>(QString::number(kIdcPrefixEdit));
            // Read before the text is replaced, to catch the suggested prefix: the source path
            // without its extension.
            shownPrefix = edit->text();
            // A relative prefix: the songs go beside their source, as the dialog shows.
            edit->setText(QStringLiteral("song"));
            // Read after setText, because the folder label follows what is typed into the edit.
            folderShown = dialog.findChild<QLabel*>(QString::number(kIdcPrefixFolder))->text();
            return true;
        };
        harness.Trigger(target == 0 ? kIdConvertTo0 : kIdConvertTo1);

        QCOMPARE(harness.ui.dialogClasses, QStringList({"CPrefixDialog"}));
        QCOMPARE(prompt,
                 QStringLiteral("Please enter a prefix for new filenames converted from %1:").arg(QPath(medley)));
        QCOMPARE(shownPrefix, QPath(dir.File("medley")));
        QVERIFY(windowsDisabled);
        QVERIFY(view->isEnabled());
        QCOMPARE(folderShown, QStringLiteral("Song files go to: ") + QPath(dir.Path()));
        QString code = QString::number(target);
        // A format 2 file is not converted in place. Its row stays at 2, and each song becomes a
        // new file named by the prefix and a number from 1, so "song" gives song1.mid to song3.mid
        // in the medley's folder.
        QCOMPARE(RowTexts(view),
                 QStringList({QPath(medley) + "\t2", QPath(dir.File("song1.mid")) + "\t" + code,
                              QPath(dir.File("song2.mid")) + "\t" + code, QPath(dir.File("song3.mid")) + "\t" + code}));
        // The other window of the document keeps its rows until it is updated.
        QCOMPARE(RowTexts(second), QStringList({QPath(medley) + "\t2"}));
        QVERIFY(harness.ui.messages.isEmpty());
    }

    void prefixDialogCancelledOrEmptyChangesNothing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed empty") << true;
    }
    void prefixDialogCancelledOrEmptyChangesNothing()
    {
        QFETCH(bool, confirm);
        TempDir dir;
        std::string medley = dir.File("medley.mid");
        fixtures::Format2(2).WriteTo(medley);
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().OpenDocumentFile(QPath(medley))->Views().front();
        // Both rows clear the edit and differ only in how the dialog ends, so an empty prefix that
        // is confirmed has to count as a cancel.
        harness.ui.onDialog = [confirm](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QString::number(kIdcPrefixEdit))->clear();
            return confirm;
        };
        harness.Trigger(kIdConvertTo0);
        QCOMPARE(RowTexts(view), QStringList({QPath(medley) + "\t2"}));
        // This is the name the suggested prefix would have given, so its absence shows that an
        // emptied edit does not fall back to the suggestion.
        QVERIFY(!Exists(dir.File("medley1.mid")));
        QVERIFY(harness.ui.messages.isEmpty());
    }

    void replacingAnExistingSongFileIsAsked_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced") << true;
        QTest::newRow("kept") << false;
    }
    void replacingAnExistingSongFileIsAsked()
    {
        QFETCH(bool, replace);
        TempDir dir;
        std::string medley = dir.File("medley.mid");
        fixtures::Format2(2).WriteTo(medley);
        // Only the second of the two songs meets an existing file, so the test can tell what
        // becomes of the first, which clashes with nothing.
        SmfBuilder::WriteFileBytes(dir.File("medley2.mid"), fixtures::NotMidi());
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().OpenDocumentFile(QPath(medley))->Views().front();
        // Confirms the dialog untouched, so the suggested prefix applies and the songs are
        // medley1.mid and medley2.mid.
        harness.ui.onDialog = [](QDialog&) { return true; };
        harness.ui.answerYes = replace;
        harness.Trigger(kIdConvertTo0);
        QCOMPARE(harness.ui.questions, QStringList({"The file " + QPath(dir.File("medley2.mid")) +
                                                    " already exists.\nDo you want to replace it?"}));
        QStringList rows = {QPath(medley) + "\t2"};
        if (replace)
            rows << QPath(dir.File("medley1.mid")) + "\t0" << QPath(dir.File("medley2.mid")) + "\t0";
        QCOMPARE(RowTexts(view), rows);
        // A refusal holds for the whole medley: medley1.mid is not left behind either, although
        // only medley2.mid was asked about.
        QCOMPARE(Exists(dir.File("medley1.mid")), replace);
    }

    void severalExistingSongFilesOfferYesToAll()
    {
        TempDir dir;
        std::string medley = dir.File("medley.mid");
        fixtures::Format2(3).WriteTo(medley);
        for (const char* name : {"medley1.mid", "medley2.mid", "medley3.mid"})
            SmfBuilder::WriteFileBytes(dir.File(name), fixtures::NotMidi());
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().OpenDocumentFile(QPath(medley))->Views().front();
        harness.ui.onDialog = [](QDialog&) { return true; };
        // A single answer is queued for three clashes, so the first "yes to all" has to cover the
        // other two.
        harness.ui.replaceAnswers = {ReplaceAnswer::YesToAll};
        harness.Trigger(kIdConvertTo0);
        QCOMPARE(harness.ui.replaceQuestions, QStringList({"The file " + QPath(dir.File("medley1.mid")) +
                                                           " already exists.\nDo you want to replace it?"}));
        // The plain yes or no question is used when one song file exists, as in
        // replacingAnExistingSongFileIsAsked; several go through replaceQuestions instead.
        QVERIFY(harness.ui.questions.isEmpty());
        QCOMPARE(RowTexts(view).size(), 4);
        // medley3.mid was never asked about and held no MIDI data before, so format 0 here shows
        // that it was replaced as well.
        QCOMPARE(ProbeFormat(dir.File("medley3.mid"), true), 0);
    }

    void batchShowsProgressAndStopsAfterTheCurrentFileOnCancel()
    {
        TempDir dir;
        constexpr int kFiles = 6;
        for (int file = 0; file < kFiles; ++file)
            fixtures::Format0().WriteTo(dir.File("song" + std::to_string(file) + ".mid"));
        AppHarness harness(dir.Path());
        CCADENZORView* view = BrowseDirectory(harness, dir);
        // The dialog has to be up when cancelWhileConverting first looks, because that function
        // tries again only after finding a visible dialog. With a longer delay six small files
        // could be finished before the dialog appears.
        view->SetProgressDelay(0);
        ListBoxOf(view)->selectAll();
        // Cancel while the first file is being converted, as a user would click.
        QString shownLabel;
        bool busy = false;
        // A std::function and not auto, because the lambda passes itself to the timer again, and a
        // name declared with auto cannot be used in its own initializer.
        std::function<void()> cancelWhileConverting = [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                // The dialog is visible but does not yet name a file being converted. Cancelling
                // now could stop the batch before its first file, so the check is put off to the
                // next turn of the event loop.
                if (!dialog->labelText().contains("converting:")) {
                    QTimer::singleShot(0, cancelWhileConverting);
                    return;
                }
                shownLabel = dialog->labelText();
                // Taken before the cancel, while the conversion is under way. The check after the
                // trigger is its counterpart: an override cursor is application-wide and would
                // carry over into later tests.
                busy = QApplication::overrideCursor() != nullptr;
                dialog->cancel();
            }
        };
        // Queued ahead of the trigger, which returns only when the batch is over. The timer fires
        // when events are handled during the batch.
        QTimer::singleShot(0, cancelWhileConverting);
        harness.Trigger(kIdConvertTo1);

        QVERIFY2(shownLabel.startsWith("File 1 of 6:"), qPrintable(shownLabel));
        QVERIFY(busy);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The file under way was finished; every other one is as it was, without a backup.
        int converted = 0;
        for (int file = 0; file < kFiles; ++file) {
            std::string name = "song" + std::to_string(file);
            int format = ProbeFormat(dir.File(name + ".mid"), true);
            // Reads as: format 1 requires a backup, format 0 requires that there is none, and any
            // other result fails.
            QVERIFY(format == 1 ? Exists(dir.File(name + ".bak")) : format == 0 && !Exists(dir.File(name + ".bak")));
            converted += format == 1;
        }
        // Exactly one file, without assuming which one came first. With the five reported as not
        // converted, this accounts for all six.
        QCOMPARE(converted, 1);
        QCOMPARE(harness.Frame().statusBar()->currentMessage(),
                 QStringLiteral("1 converted, 0 failed, 0 skipped; stopped, 5 not converted"));
        QCOMPARE(view->SelectedEntries().size(), size_t(kFiles));
    }

    void failuresAreListedWithTheirReasons()
    {
        TempDir dir;
        std::string damaged = dir.File("damaged.mid");
        std::string medley = dir.File("medley.mid");
        SmfBuilder::WriteFileBytes(damaged, fixtures::CutShortFormat0());
        fixtures::Format2(2).WriteTo(medley);
        fixtures::Format0().WriteTo(dir.File("fine.mid"));
        AppHarness harness(dir.Path());
        CCADENZORView* view = BrowseDirectory(harness, dir);
        // Takes all three files towards format 0: damaged.mid cannot be read, medley.mid has to be
        // split into songs, and fine.mid already has that format and is skipped.
        ListBoxOf(view)->selectAll();
        QString failures;
        harness.ui.onDialog = [&](QDialog& dialog) {
            if (auto* prefix = qobject_cast<CPrefixDialog*>(&dialog)) {
                // Songs into a folder that does not exist: songsplt cannot create them.
                prefix->findChild<QLineEdit*>(QString::number(kIdcPrefixEdit))->setText(QPath(dir.File("absent/song")));
                return true;
            }
            // The text is copied while the dialog exists, as it can no longer be asked once the
            // trigger has returned.
            if (auto* list = qobject_cast<CFailureDialog*>(&dialog))
                failures = list->Text();
            return true;
        };
        harness.Trigger(kIdConvertTo0);

        // The two failures share one dialog, shown after the prefix dialog and not in between the
        // files.
        QCOMPARE(harness.ui.dialogClasses, QStringList({"CPrefixDialog", "CFailureDialog"}));
        // The damaged file: the reader's message and offset.
        QVERIFY2(failures.contains(QPath(damaged) + " is not a readable MIDI file: ") &&
                     failures.contains("at offset 0x"),
                 qPrintable(failures));
        // The song route: the driver's message, then the converter's own words with the system's.
        QVERIFY2(failures.contains("Conversion of file " + QPath(medley) + " failed\n"), qPrintable(failures));
        QVERIFY2(failures.contains(QPath(dir.File("absent/song1.mid")) + ": No such file or directory"),
                 qPrintable(failures));
        // With the check off the damaged row turned to "error" only now, and its tooltip says why.
        FileListModel* rows = view->Model();
        // The row is looked up by path so that the test does not depend on the sort order. If it
        // is not found, -1 gives an invalid index with empty text, and the comparison with "error"
        // fails.
        int damagedRow = -1;
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->index(row, 0).data(FileListModel::kPathRole).toString() == QPath(damaged))
                damagedRow = row;
        QCOMPARE(rows->index(damagedRow, FileListModel::kFormatColumn).data().toString(), QStringLiteral("error"));
        QVERIFY(rows->index(damagedRow, 0).data(Qt::ToolTipRole).toString().contains("at offset 0x"));
        // No message box of its own per file, and the summary in the status bar.
        QVERIFY(harness.ui.messages.isEmpty());
        // Two failed and one skipped make up the three files selected.
        QCOMPARE(harness.Frame().statusBar()->currentMessage(), QStringLiteral("0 converted, 2 failed, 1 skipped"));
    }

    void contextMenuConvertsOpensTheFolderAndCopiesPaths()
    {
        TempDir dir;
        std::string song = dir.File("song.mid");
        fixtures::Format0().WriteTo(song);
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().OpenDocumentFile(QPath(song))->Views().front();
        // The caller owns the menu. Declared after the harness, the pointer deletes it before the
        // view and the windows go.
        std::unique_ptr<QMenu> menu(view->CreateContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-")
                                               : action->text() + (action->isEnabled() ? "" : " (grayed)"));
        // The separator takes index 3, so the folder command is action 4 and the copy command
        // action 5 in the triggers below. Format 0 is grayed because the one selected song already
        // has it.
        QCOMPARE(texts, QStringList({"convert to &0 (grayed)", "convert to &1", "convert to &2", "-",
                                     "Open containing folder", "Copy path"}));
        // The view asks for the folder by a signal that carries its path, so the spy can check the
        // request and its argument.
        QSignalSpy folders(view, &CCADENZORView::OpenFolderRequested);
        menu->actions().at(4)->trigger();
        QCOMPARE(folders.size(), 1);
        QCOMPARE(folders.at(0).at(0).toString(), QPath(dir.Path()));
        menu->actions().at(5)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QPath(song));
        // Comes last because it changes the file: after it the song is format 1, and the menu's
        // texts and enabling, taken at its creation, no longer match the row.
        menu->actions().at(1)->trigger();
        QCOMPARE(RowTexts(view), QStringList({QPath(song) + "\t1"}));
    }
};

CADENZOR_QTEST(tst_CCADENZORView)
#include "tst_CCADENZORView.moc"
