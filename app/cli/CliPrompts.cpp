// The answers: the --prefix value (the driver takes it from the source's folder) or the proposed
// default, and --yes.
#include "app/cli/CliPrompts.h"

bool CliPrompts::AskPrefix(const std::string& /*prompt*/, std::string& prefix)
{
    if (m_prefix)
        prefix = *m_prefix;
    return true;
}

bool CliPrompts::AskYesNo(const std::string& /*question*/)
{
    return m_replace;
}
