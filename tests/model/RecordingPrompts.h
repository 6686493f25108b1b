// Model tests: stands in for the message boxes and dialogs, answers as told and records every
// message and question.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "UserPrompts.h"

class RecordingPrompts : public UserPrompts {
public:
    struct Message {
        int id;
        std::string text;
    };

    void ShowMessage(int stringId, const std::string& text) override { messages.push_back({stringId, text}); }

    bool AskPrefix(const std::string& prompt, std::string& prefix) override
    {
        prefixPrompts.push_back(prompt);
        prefixDefaults.push_back(prefix);
        if (!confirmPrefix)
            return false;
        if (typedPrefix)
            prefix = *typedPrefix;
        return true;
    }

    bool AskYesNo(const std::string& question) override
    {
        questions.push_back(question);
        return answerYes;
    }

    // Answers.
    bool confirmPrefix = true;               // false: Cancel
    std::optional<std::string> typedPrefix;  // none: the default is confirmed
    bool answerYes = true;

    // Record.
    std::vector<Message> messages;
    std::vector<std::string> prefixPrompts;
    std::vector<std::string> prefixDefaults;
    std::vector<std::string> questions;
};
