// The model's questions and messages as the application's message boxes and prefix dialog,
// owned by the main frame, whose document windows are disabled while one is open.
#pragma once

#include "app/model/UserPrompts.h"

class CMainFrame;
class ModalUi;

class DialogPrompts : public UserPrompts {
public:
    explicit DialogPrompts(ModalUi& modalUi);

    // The owner of the boxes and dialogs, once it exists.
    void SetOwner(CMainFrame* owner) { m_owner = owner; }

    void ShowMessage(int stringId, const std::string& text) override;
    bool AskPrefix(const std::string& prompt, std::string& prefix) override;
    bool AskSongPrefix(const std::string& prompt, const std::string& source, std::string& prefix) override;
    bool AskYesNo(const std::string& question) override;
    ReplaceAnswer AskReplace(const std::string& question, bool several) override;

private:
    ModalUi& m_modalUi;
    CMainFrame* m_owner = nullptr;
};
