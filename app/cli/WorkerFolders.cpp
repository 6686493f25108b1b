// Worker folders: mkdtemp, one subfolder per worker process, rmdir at the end.
#include "WorkerFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Deletes each occurrence, so a message naming several paths is handled whole. prefix must not be
// empty, or the loop would never end; Respell gets this far only with m_current set.
void RemovePrefixes(std::string& text, const std::string& prefix)
{
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
        text.erase(at, prefix.size());
}

}  // namespace

WorkerFolders::WorkerFolders()
{
    std::error_code error;
    m_current = fs::current_path(error).string();
    if (error || m_current.empty())
        return;
    if (m_current.back() != '/')
        m_current += '/';
    std::string pattern = (fs::temp_directory_path(error) / "cadenzor-cli-XXXXXX").string();
    // mkdtemp fills in the X's within pattern itself, so pattern then holds the real name.
    if (!error && mkdtemp(pattern.data()))
        m_base = pattern;
}

WorkerFolders::~WorkerFolders()
{
    if (m_base.empty())
        return;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(m_base, error)) {
        std::error_code notEmpty;
        // remove refuses a folder that still holds files, and the dropped error lets the loop go
        // on.
        fs::remove(entry.path(), notEmpty);
    }
    fs::remove(m_base, error);
}

bool WorkerFolders::EnterOwn()
{
    if (m_base.empty())
        return false;
    const std::string own = m_base + "/" + std::to_string(getpid());
    std::error_code error;
    // A folder that exists already is no error here, hence the test of error and not of the
    // result.
    fs::create_directory(own, error);
    return !error && chdir(own.c_str()) == 0;
}

std::string WorkerFolders::Absolute(const std::string& path) const
{
    // Without folders no worker changes directory, so a relative path still holds.
    if (m_base.empty() || path.empty() || path.front() == '/')
        return path;
    return m_current + path;
}

void WorkerFolders::Respell(const std::string& named, ConversionOutcome& outcome) const
{
    if (Absolute(named) == named)
        return;
    // With m_current "/home/u/", the output "/home/u/a.mid" becomes "a.mid" again.
    for (std::string& output : outcome.outputs)
        RemovePrefixes(output, m_current);
    RemovePrefixes(outcome.backup, m_current);
    RemovePrefixes(outcome.message, m_current);
    RemovePrefixes(outcome.converterOutput, m_current);
}
