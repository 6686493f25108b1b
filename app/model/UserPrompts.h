// The questions and messages the model puts to the user; the desktop front end shows them as
// dialogs, tests replace them.
#pragma once

#include <string>

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // An OK box captioned "CADENZOR"; text is already formatted from the string stringId.
    virtual void ShowMessage(int stringId, const std::string& text) = 0;
    // The prefix dialog: prefix holds the default on entry and the confirmed text after OK.
    // False on Cancel.
    virtual bool AskPrefix(const std::string& prompt, std::string& prefix) = 0;
    // Yes = true.
    virtual bool AskYesNo(const std::string& question) = 0;
};
