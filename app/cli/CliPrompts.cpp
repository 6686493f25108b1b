// The answers: the --prefix value or the proposed default, and --yes.
#include "CliPrompts.h"

#include "WriteNames.h"

bool CliPrompts::AskPrefix(const std::string& /*prompt*/, std::string& prefix)
{
    if (m_prefix)
        prefix = SongPrefix(m_source, m_prefix);
    return true;
}

bool CliPrompts::AskYesNo(const std::string& /*question*/)
{
    return m_replace;
}
