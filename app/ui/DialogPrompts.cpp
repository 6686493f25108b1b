// The model's prompts through the replaceable modal interface.
#include "app/ui/DialogPrompts.h"

#include "app/ui/MainFrame.h"
#include "app/ui/ModalUi.h"
#include "app/ui/PathText.h"
#include "app/ui/PrefixDialog.h"

namespace {

// Keeps the owner's document windows disabled for one modal interaction.
class ModalState {
public:
    // The owner may be null, since it is set only after construction; the guard then does nothing
    // and the prompt still runs, without a parent.
    explicit ModalState(CMainFrame* owner) : m_owner(owner)
    {
        if (m_owner)
            m_owner->BeginModalState();
    }
    ~ModalState()
    {
        if (m_owner)
            m_owner->EndModalState();
    }
    // A copy would call EndModalState a second time for a single BeginModalState.
    ModalState(const ModalState&) = delete;
    ModalState& operator=(const ModalState&) = delete;

private:
    CMainFrame* m_owner;
};

}  // namespace

DialogPrompts::DialogPrompts(ModalUi& modalUi) : m_modalUi(modalUi) {}

void DialogPrompts::ShowMessage(int /*stringId*/, const std::string& text)
{
    ModalState modal(m_owner);
    m_modalUi.ShowMessage(m_owner, QString::fromStdString(text));
}

bool DialogPrompts::AskPrefix(const std::string& prompt, std::string& prefix)
{
    return AskSongPrefix(prompt, std::string(), prefix);
}

bool DialogPrompts::AskSongPrefix(const std::string& prompt, const std::string& source, std::string& prefix)
{
    // Declared before the dialog, so it is destroyed after it: the modal state ends only once the
    // dialog is gone.
    ModalState modal(m_owner);
    CPrefixDialog dialog(m_owner);
    dialog.m_strPrompt = QString::fromStdString(prompt);
    dialog.m_strSource = FromStdString(source);
    // prefix goes both ways: its value on entry is handed to the dialog, and it is overwritten
    // only on acceptance, so a cancelled dialog leaves the caller's text as it was.
    dialog.m_strPrefix = FromStdString(prefix);
    if (m_modalUi.ExecDialog(dialog) != QDialog::Accepted)
        return false;
    prefix = ToStdString(dialog.m_strPrefix);
    return true;
}

bool DialogPrompts::AskYesNo(const std::string& question)
{
    ModalState modal(m_owner);
    return m_modalUi.AskYesNo(m_owner, QString::fromStdString(question));
}

ReplaceAnswer DialogPrompts::AskReplace(const std::string& question, bool several)
{
    // With one file there is nothing to answer for the rest, so a plain yes or no will do.
    // AskYesNo holds its own ModalState, which is why this branch returns before the one below is
    // made.
    if (!several)
        return AskYesNo(question) ? ReplaceAnswer::Yes : ReplaceAnswer::No;
    ModalState modal(m_owner);
    return m_modalUi.AskReplace(m_owner, QString::fromStdString(question));
}
