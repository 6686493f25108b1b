// The modal interactions of the running application, on screen.
#pragma once

#include "app/ui/ModalUi.h"

// Answers the ModalUi calls with real Qt dialogs, each holding up its caller until the user closes
// it; without fields, no call depends on an earlier one.
class ScreenModalUi : public ModalUi {
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& question) override;
    ReplaceAnswer AskReplace(QWidget* parent, const QString& question) override;
    bool ChooseFileToOpen(QWidget* parent, const QString& qtFilter, const QString& defaultSuffix, bool mustExist,
                          QString& path) override;
    int ExecDialog(QDialog& dialog) override;
};
