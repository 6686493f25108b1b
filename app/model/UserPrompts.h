// The questions and messages the model puts to the user; the desktop front end shows them as
// dialogs, tests replace them.
#pragma once

#include <string>

// The answers to a question asked of each of several files.
enum class ReplaceAnswer {
    Yes,       // this one
    YesToAll,  // this one and the rest, without asking again
    No,        // not this one: what needs it is not done
    Cancel,    // not this one, and stop the rest of the command
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // An OK box captioned "CADENZOR"; text is already formatted from the string stringId.
    virtual void ShowMessage(int stringId, const std::string& text) = 0;
    // The prefix dialog: prefix holds the default on entry and the confirmed text after OK.
    // False on Cancel.
    virtual bool AskPrefix(const std::string& prompt, std::string& prefix) = 0;
    // The prefix dialog for the song files of source, which may show where they will go: a
    // relative prefix is taken from source's folder.
    virtual bool AskSongPrefix(const std::string& prompt, const std::string& /*source*/, std::string& prefix)
    {
        return AskPrefix(prompt, prefix);
    }
    // Yes = true.
    virtual bool AskYesNo(const std::string& question) = 0;
    // Whether to replace an existing file; several: more such questions may follow, so "Yes to
    // all" and "Cancel" are offered besides Yes and No.
    virtual ReplaceAnswer AskReplace(const std::string& question, bool /*several*/)
    {
        return AskYesNo(question) ? ReplaceAnswer::Yes : ReplaceAnswer::No;
    }
};
