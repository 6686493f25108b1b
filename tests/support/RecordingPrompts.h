// Stands in for the message boxes and dialogs, answers as told and records every message and question.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/UserPrompts.h"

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

    ReplaceAnswer AskReplace(const std::string& question, bool several) override
    {
        replaceQuestions.push_back({question, several});
        if (replaceAnswers.empty())
            return UserPrompts::AskReplace(question, several);
        const ReplaceAnswer answer = replaceAnswers.front();
        replaceAnswers.erase(replaceAnswers.begin());
        return answer;
    }

    // Answers.
    bool confirmPrefix = true;               // false: Cancel
    std::optional<std::string> typedPrefix;  // none: the default is confirmed
    bool answerYes = true;
    std::vector<ReplaceAnswer> replaceAnswers;  // in order; after them AskYesNo's answer

    // Record.
    std::vector<Message> messages;
    std::vector<std::string> prefixPrompts;
    std::vector<std::string> prefixDefaults;
    std::vector<std::string> questions;
    std::vector<std::pair<std::string, bool>> replaceQuestions;  // the question, several
};
