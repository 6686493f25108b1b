// Every modal interaction of the application: message boxes, the file dialog and the modal
// dialogs. The desktop shows them; tests replace them to run headless.
#pragma once

#include "app/model/UserPrompts.h"

#include <QString>

class QDialog;
class QWidget;

class ModalUi {
public:
    virtual ~ModalUi() = default;
    // An OK box captioned with the application title.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // A Yes / No box; Yes = true.
    virtual bool AskYesNo(QWidget* parent, const QString& question) = 0;
    // A box with Yes, Yes to all, No and Cancel.
    virtual ReplaceAnswer AskReplace(QWidget* parent, const QString& question) = 0;
    // The open-file dialog, single selection. qtFilter is in QFileDialog's form; path holds the
    // initial file name on entry and the chosen file after OK; with mustExist off a name may be
    // typed that names no file yet. False on Cancel.
    virtual bool ChooseFileToOpen(QWidget* parent, const QString& qtFilter, const QString& defaultSuffix,
                                  bool mustExist, QString& path) = 0;
    // Runs dialog modally and returns its result (QDialog::Accepted or Rejected).
    virtual int ExecDialog(QDialog& dialog) = 0;
};
