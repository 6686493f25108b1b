// The driver's questions answered by the command's options.
#pragma once

#include <optional>
#include <string>

#include "app/model/UserPrompts.h"

class CliPrompts : public UserPrompts {
public:
    CliPrompts(const std::optional<std::string>& prefix, bool replace) : m_prefix(prefix), m_replace(replace) {}

    // The outcome carries the message to the report, with the path it concerns.
    void ShowMessage(int /*stringId*/, const std::string& /*text*/) override {}
    bool AskPrefix(const std::string& prompt, std::string& prefix) override;
    bool AskYesNo(const std::string& question) override;

private:
    const std::optional<std::string>& m_prefix;
    bool m_replace;
};
