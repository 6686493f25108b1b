// The worker's console file: both descriptors point at it; it is cut back to nothing after a file
// that wrote to it.
#include "app/cli/WorkerConsole.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

WorkerConsole::WorkerConsole()
{
    std::fflush(stdout);
    std::fflush(stderr);
    m_file = std::tmpfile();
    if (m_file && (dup2(fileno(m_file), STDOUT_FILENO) < 0 || dup2(fileno(m_file), STDERR_FILENO) < 0)) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

WorkerConsole::~WorkerConsole()
{
    if (m_file)
        std::fclose(m_file);
}

void WorkerConsole::Begin()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

std::string WorkerConsole::End()
{
    if (!m_file)
        return std::string();
    std::fflush(stdout);
    std::fflush(stderr);
    struct stat status {};
    // Most files convert without a word: then the file is left as it is, empty.
    if (fstat(fileno(m_file), &status) != 0 || status.st_size <= 0)
        return std::string();
    std::vector<char> kept(static_cast<size_t>(status.st_size < kKeptBytes ? status.st_size : kKeptBytes));
    const ssize_t got = pread(fileno(m_file), kept.data(), kept.size(), 0);
    [[maybe_unused]] int cut = ftruncate(fileno(m_file), 0);
    // Both descriptors share the file position.
    lseek(STDERR_FILENO, 0, SEEK_SET);
    return got > 0 ? std::string(kept.data(), static_cast<size_t>(got)) : std::string();
}
