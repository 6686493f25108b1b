// The prefix dialog: its layout in dialog units, its tab order and its data exchange.
#include "app/ui/DialogUnits.h"
#include "app/ui/PrefixDialog.h"
#include "app/ui/ResourceIds.h"
#include "tests/ui/QtTestRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Checks the dialog without running it modally: the controls are found by object name, which is
// their resource id as a decimal string. One slot compares geometry and focus order on a dialog
// that is never shown. The other fills the public members, shows the dialog, and looks at the
// members again after a cancel and after an OK.
class tst_CPrefixDialog : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void layoutAndTabOrder()
    {
        CPrefixDialog dialog;
        // Built from the dialog's own font, so the expected pixel sizes follow whatever font the
        // test machine uses.
        DialogUnits units(dialog.font());
        // The template's size with a line below the edit box for the folder of the songs.
        QCOMPARE(dialog.size(), units.Size(186, 92));
        QVERIFY(dialog.windowTitle().isEmpty());
        auto* prompt = dialog.findChild<QLabel*>(QString::number(kIdcPrefixPrompt));
        auto* edit = dialog.findChild<QLineEdit*>(QString::number(kIdcPrefixEdit));
        auto* ok = dialog.findChild<QPushButton*>(QString::number(kIdOk));
        auto* cancel = dialog.findChild<QPushButton*>(QString::number(kIdCancel));
        QCOMPARE(prompt->geometry(), units.Rect(7, 7, 119, 29));
        QCOMPARE(edit->geometry(), units.Rect(14, 52, 156, 13));
        QCOMPARE(ok->geometry(), units.Rect(129, 7, 50, 14));
        QCOMPARE(cancel->geometry(), units.Rect(129, 24, 50, 14));
        // Only the position below the edit box is fixed for this label, not its exact rectangle.
        QVERIFY(dialog.findChild<QLabel*>(QString::number(kIdcPrefixFolder))->geometry().top() >
                edit->geometry().bottom());
        QVERIFY(ok->isDefault());
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));

        // The focus chain is a ring that also holds widgets Tab skips, such as the labels. The
        // walk starts at the edit box, keeps those with TabFocus and ends on coming round; the
        // test comes last because start and end are the same widget.
        QList<QWidget*> order;
        QWidget* next = edit;
        do {
            if (next->focusPolicy() & Qt::TabFocus)
                order.append(next);
            next = next->nextInFocusChain();
        } while (next != edit);
        QCOMPARE(order, QList<QWidget*>({edit, ok, cancel}));
        QCOMPARE(prompt->focusPolicy(), Qt::NoFocus);
    }

    void valuesGoInOnOpenAndComeBackOnOkOnly()
    {
        CPrefixDialog dialog;
        dialog.m_strPrompt = QStringLiteral("Please enter a prefix for new filenames converted from R&B.mid:");
        // The ampersand shows whether the text passes through unchanged, since Qt can read it as a
        // mnemonic mark.
        dialog.m_strPrefix = QStringLiteral("R&B");
        dialog.show();
        auto* prompt = dialog.findChild<QLabel*>(QString::number(kIdcPrefixPrompt));
        auto* edit = dialog.findChild<QLineEdit*>(QString::number(kIdcPrefixEdit));
        QCOMPARE(prompt->text(), dialog.m_strPrompt);
        // Plain text keeps a file name in the prompt from being taken for markup.
        QCOMPARE(prompt->textFormat(), Qt::PlainText);
        QCOMPARE(edit->text(), QStringLiteral("R&B"));

        edit->setText(QStringLiteral("cancelled"));
        dialog.reject();
        QCOMPARE(dialog.m_strPrefix, QStringLiteral("R&B"));

        dialog.show();
        // Entered after show(), because opening puts m_strPrefix into the edit box. The slash has
        // to reach the member as typed.
        edit->setText(QStringLiteral("songs/part"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(kIdOk)), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_strPrefix, QStringLiteral("songs/part"));
    }
};

CADENZOR_QTEST(tst_CPrefixDialog)
#include "tst_CPrefixDialog.moc"
