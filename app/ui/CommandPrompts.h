// The model's prompts during a convert command: questions reach the user at once, messages wait
// for the command's failure list (each outcome carries its message and the reason).
#pragma once

#include "app/model/UserPrompts.h"

class CommandPrompts : public UserPrompts {
public:
    explicit CommandPrompts(UserPrompts& user) : m_user(user) {}

    void ShowMessage(int /*stringId*/, const std::string& /*text*/) override {}
    bool AskPrefix(const std::string& prompt, std::string& prefix) override { return m_user.AskPrefix(prompt, prefix); }
    bool AskSongPrefix(const std::string& prompt, const std::string& source, std::string& prefix) override
    {
        return m_user.AskSongPrefix(prompt, source, prefix);
    }
    bool AskYesNo(const std::string& question) override { return m_user.AskYesNo(question); }
    ReplaceAnswer AskReplace(const std::string& question, bool several) override
    {
        return m_user.AskReplace(question, several);
    }

private:
    UserPrompts& m_user;
};
