// Message boxes, the file dialog and modal dialogs on screen.
#include "app/ui/ScreenModalUi.h"

#include "app/ui/UiStrings.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

// Runs each interaction as a Qt dialog built on the stack: exec() blocks until the user closes it,
// and its result becomes the return value. The message boxes take their caption from the
// application title string. Nothing is kept between calls.
void ScreenModalUi::ShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, UiString(kIdsAppTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

bool ScreenModalUi::AskYesNo(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, UiString(kIdsAppTitle), question, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // Anything other than Yes counts as a refusal, closing the box included.
    return box.exec() == QMessageBox::Yes;
}

ReplaceAnswer ScreenModalUi::AskReplace(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, UiString(kIdsAppTitle), question,
                    QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel, parent);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return ReplaceAnswer::Yes;
    case QMessageBox::YesToAll:
        return ReplaceAnswer::YesToAll;
    case QMessageBox::No:
        return ReplaceAnswer::No;
    // Closing the box without choosing ends here too, so a missing answer never permits a
    // replacement.
    default:
        return ReplaceAnswer::Cancel;
    }
}

bool ScreenModalUi::ChooseFileToOpen(QWidget* parent, const QString& qtFilter, const QString& defaultSuffix,
                                     bool mustExist, QString& path)
{
    QFileDialog dialog(parent, QString(), QString(), qtFilter);
    // AnyFile also accepts a typed name that does not exist yet.
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(defaultSuffix);
    // On entry path is the suggestion: its folder is opened and its file name preselected.
    if (!path.isEmpty()) {
        QFileInfo initial(path);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    // Leaving here keeps the caller's path unchanged; it is overwritten only after a file was
    // accepted.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().constFirst();
    return true;
}

int ScreenModalUi::ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}
