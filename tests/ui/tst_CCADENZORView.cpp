// The file list view: rows, sorting, the enabling of the convert commands, and conversions
// through the driver on real files.
#include "AppHarness.h"
#include "ChildFrame.h"
#include "DialogUnits.h"
#include "FormatProbe.h"
#include "MidiFiles.h"
#include "PrefixDialog.h"
#include "QtTestRegistry.h"
#include "TabStopDelegate.h"
#include "TempDir.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

namespace {

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

}  // namespace

class tst_CCADENZORView : public QObject {
    Q_OBJECT

private:
    // Browses the test directory (the file chosen in it plays no part).
    static CCADENZORView* BrowseDirectory(AppHarness& harness, const TempDir& dir)
    {
        harness.ui.fileChoices.push_back(QPath(dir.File("any.mid")));
        harness.Trigger(kIdBrowse);
        return harness.Frame().ActiveView();
    }

    static bool ConvertEnabled(AppHarness& harness, int target)
    {
        static const int kCommands[] = {kIdConvertTo0, kIdConvertTo1, kIdConvertTo2};
        return harness.Frame().Action(kCommands[target])->isEnabled();
    }

private slots:
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void rowsSortByNameOrByFormat()
    {
        TempDir dir;
        midi_files::WriteFormat2(dir.File("c.mid"));
        midi_files::WriteFormat0(dir.File("a.mid"));
        midi_files::WriteDamaged(dir.File("0.mid"));
        midi_files::WriteFormat1(dir.File("B.mid"));
        AppHarness harness(dir.Path());
        harness.Trigger(kIdCheckFormat);
        CCADENZORView* view = BrowseDirectory(harness, dir);
        QString d = QPath(dir.Path()) + "/";
        // Byte order: digits, then upper case, then lower case.
        QCOMPARE(RowTexts(view), QStringList({d + "0.mid\terror", d + "B.mid\t1", d + "a.mid\t0", d + "c.mid\t2"}));

        auto* byFormat = view->findChild<QPushButton*>(QString::number(kIdcFormatHeader));
        auto* byName = view->findChild<QPushButton*>(QString::number(kIdcFilenameHeader));
        QCOMPARE(byName->text(), QStringLiteral("Filename"));
        QCOMPARE(byFormat->text(), QStringLiteral("Format"));
        QTest::mouseClick(byFormat, Qt::LeftButton);
        QCOMPARE(RowTexts(view), QStringList({d + "a.mid\t0", d + "B.mid\t1", d + "c.mid\t2", d + "0.mid\terror"}));

        // A click on the key in force does not rebuild: the selection stays.
        SelectRows(view, {1});
        QTest::mouseClick(byFormat, Qt::LeftButton);
        QVERIFY(ListBoxOf(view)->item(1)->isSelected());
        QTest::mouseClick(byName, Qt::LeftButton);
        QCOMPARE(RowTexts(view).first(), d + "0.mid\terror");
        QVERIFY(ListBoxOf(view)->selectedItems().isEmpty());
    }

    void convertCommandsFollowTheSelection()
    {
        TempDir dir;
        midi_files::WriteFormat0(dir.File("a.mid"));
        midi_files::WriteFormat1(dir.File("b.mid"));
        midi_files::WriteDamaged(dir.File("c.mid"));
        midi_files::WriteDamaged(dir.File("d.mid"));
        AppHarness harness(dir.Path());
        harness.Trigger(kIdCheckFormat);
        CCADENZORView* view = BrowseDirectory(harness, dir);
        QListWidget* list = ListBoxOf(view);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);

        struct Case {
            std::initializer_list<int> rows;
            bool to0, to1, to2;
        };
        const Case cases[] = {
            {{}, false, false, false},
            {{0}, false, true, true},
            {{0, 1}, true, true, true},
            {{2, 3}, false, false, false},  // "error" rows only
            {{1, 3}, true, false, true},
        };
        for (const Case& check : cases) {
            SelectRows(view, check.rows);
            QCOMPARE(ConvertEnabled(harness, 0), check.to0);
            QCOMPARE(ConvertEnabled(harness, 1), check.to1);
            QCOMPARE(ConvertEnabled(harness, 2), check.to2);
        }
    }

    void singleRowIsSelectedAfterEveryRebuild()
    {
        TempDir dir;
        std::string song = dir.File("song.mid");
        midi_files::WriteFormat0(song);
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().OpenDocumentFile(QPath(song))->Views().front();
        QVERIFY(ListBoxOf(view)->item(0)->isSelected());
        QVERIFY(!ConvertEnabled(harness, 0) && ConvertEnabled(harness, 1) && ConvertEnabled(harness, 2));
        view->OnUpdate();
        QVERIFY(ListBoxOf(view)->item(0)->isSelected());
    }

    void formatColumnStartsBelowTheMiddleOfItsHeader()
    {
        TempDir dir;
        AppHarness harness(dir.Path());
        CCADENZORDoc* document = harness.App().m_pListTemplate->OpenNewDocument();
        CCADENZORView* view = document->Views().front();
        auto* filename = view->findChild<QPushButton*>(QString::number(kIdcFilenameHeader));
        auto* format = view->findChild<QPushButton*>(QString::number(kIdcFormatHeader));
        auto* delegate = qobject_cast<TabStopDelegate*>(ListBoxOf(view)->itemDelegate());
        QVERIFY(delegate);
        int middle = filename->width() + format->width() / 2;
        // Within one dialog unit, as the stop is counted in dialog units.
        int unit = DialogUnits(view->font()).X(4);
        QVERIFY2(delegate->TabStop() <= middle && delegate->TabStop() > middle - unit,
                 qPrintable(QStringLiteral("tab stop %1, middle %2").arg(delegate->TabStop()).arg(middle)));
        QCOMPARE(ListBoxOf(view)->geometry().left(), filename->geometry().left());
    }

    void convertWithoutSelectionAsksForOne()
    {
        TempDir dir;
        midi_files::WriteFormat0(dir.File("a.mid"));
        midi_files::WriteFormat0(dir.File("b.mid"));
        AppHarness harness(dir.Path());
        CCADENZORView* view = BrowseDirectory(harness, dir);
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
        midi_files::WriteFormat0(song);
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().OpenDocumentFile(QPath(song))->Views().front();

        harness.Trigger(kIdConvertTo1);
        QCOMPARE(RowTexts(view), QStringList({QPath(song) + "\t1"}));
        QCOMPARE(ProbeFormat(dir.File("song.bak"), true), 0);
        harness.Trigger(kIdConvertTo2);
        QCOMPARE(RowTexts(view), QStringList({QPath(song) + "\t2"}));
        QCOMPARE(ProbeFormat(dir.File("song1.bak"), true), 1);
        QVERIFY(harness.ui.messages.isEmpty());
    }

    void mixedSelectionConvertsOnlyWhatDiffers()
    {
        TempDir dir;
        midi_files::WriteFormat0(dir.File("a.mid"));
        midi_files::WriteFormat1(dir.File("b.mid"));
        AppHarness harness(dir.Path());
        CCADENZORView* view = BrowseDirectory(harness, dir);
        SelectRows(view, {0, 1});
        harness.Trigger(kIdConvertTo1);
        QString d = QPath(dir.Path()) + "/";
        QCOMPARE(RowTexts(view), QStringList({d + "a.mid\t1", d + "b.mid\t1"}));
        QVERIFY(Exists(dir.File("a.bak")));
        QVERIFY(!Exists(dir.File("b.bak")));
        // The rebuild dropped the selection.
        QVERIFY(ListBoxOf(view)->selectedItems().isEmpty());
        QVERIFY(!ConvertEnabled(harness, 0));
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
        midi_files::WriteFormat2(medley, 3);
        AppHarness harness(dir.Path());
        CCADENZORDoc* document = harness.App().OpenDocumentFile(QPath(medley));
        CCADENZORView* view = document->Views().front();
        harness.Trigger(kIdWindowNew);
        CCADENZORView* second = harness.Frame().ActiveView();
        harness.Frame().MdiArea()->setActiveSubWindow(FrameOf(view));
        QCOMPARE(harness.Frame().ActiveView(), view);

        QString prompt;
        QString shownPrefix;
        bool windowsDisabled = false;
        harness.ui.onDialog = [&](QDialog& dialog) {
            auto* prefixDialog = qobject_cast<CPrefixDialog*>(&dialog);
            if (!prefixDialog)
                return false;
            windowsDisabled = !view->isEnabled() && !second->isEnabled();
            prompt = dialog.findChild<QLabel*>(QString::number(kIdcPrefixPrompt))->text();
            auto* edit = dialog.findChild<QLineEdit*>(QString::number(kIdcPrefixEdit));
            shownPrefix = edit->text();
            edit->setText(QPath(dir.File("song")));
            return true;
        };
        harness.Trigger(target == 0 ? kIdConvertTo0 : kIdConvertTo1);

        QCOMPARE(harness.ui.dialogClasses, QStringList({"CPrefixDialog"}));
        QCOMPARE(prompt, QStringLiteral("Please enter a prefix for new filenames converted from %1:").arg(QPath(medley)));
        QCOMPARE(shownPrefix, QPath(dir.File("medley")));
        QVERIFY(windowsDisabled);
        QVERIFY(view->isEnabled());
        QString code = QString::number(target);
        QCOMPARE(RowTexts(view), QStringList({QPath(medley) + "\t2", QPath(dir.File("song1.mid")) + "\t" + code,
                                              QPath(dir.File("song2.mid")) + "\t" + code,
                                              QPath(dir.File("song3.mid")) + "\t" + code}));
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
        midi_files::WriteFormat2(medley, 2);
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().OpenDocumentFile(QPath(medley))->Views().front();
        harness.ui.onDialog = [confirm](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QString::number(kIdcPrefixEdit))->clear();
            return confirm;
        };
        harness.Trigger(kIdConvertTo0);
        QCOMPARE(RowTexts(view), QStringList({QPath(medley) + "\t2"}));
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
        midi_files::WriteFormat2(medley, 2);
        midi_files::WriteText(dir.File("medley2.mid"));
        AppHarness harness(dir.Path());
        CCADENZORView* view = harness.App().OpenDocumentFile(QPath(medley))->Views().front();
        harness.ui.onDialog = [](QDialog&) { return true; };
        harness.ui.answerYes = replace;
        harness.Trigger(kIdConvertTo0);
        QCOMPARE(harness.ui.questions,
                 QStringList({"The file " + QPath(dir.File("medley2.mid")) + " already exists.\nDo you want to replace it?"}));
        QStringList rows = {QPath(medley) + "\t2"};
        if (replace)
            rows << QPath(dir.File("medley1.mid")) + "\t0" << QPath(dir.File("medley2.mid")) + "\t0";
        QCOMPARE(RowTexts(view), rows);
        QCOMPARE(Exists(dir.File("medley1.mid")), replace);
    }
};

CADENZOR_QTEST(tst_CCADENZORView)
#include "tst_CCADENZORView.moc"
