// Redirects the standard output and error descriptors into a temporary file and reads it back.
#include "app/model/ConsoleCapture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// The standard output stream's buffer while it is captured and after: the C library takes a new
// buffering mode at once only with a buffer handed to it.
char streamBuffer[BUFSIZ];

// The screen's view of raw console text: each line as its last carriage return left it.
std::string AsOnScreen(const std::string& raw)
{
    std::string shown;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\n', start);
        if (end == std::string::npos)
            end = raw.size();
        std::string line = raw.substr(start, end - start);
        // A trailing carriage return only moves the cursor; the text before it stays visible.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t rewritten = line.rfind('\r');
        if (rewritten != std::string::npos)
            line.erase(0, rewritten + 1);
        if (!line.empty())
            shown += line + '\n';
        start = end + 1;
    }
    return shown;
}

}  // namespace

ConsoleCapture::ConsoleCapture()
{
    std::fflush(stdout);
    std::fflush(stderr);
    m_file = std::tmpfile();
    if (!m_file)
        return;
    m_savedOut = dup(STDOUT_FILENO);
    m_savedErr = dup(STDERR_FILENO);
    if (m_savedOut < 0 || m_savedErr < 0 || dup2(fileno(m_file), STDOUT_FILENO) < 0 ||
        dup2(fileno(m_file), STDERR_FILENO) < 0) {
        Restore();
        std::fclose(m_file);
        m_file = nullptr;
        return;
    }
    // Line by line, as on a terminal, so that the two streams keep their order in the file.
    std::setvbuf(stdout, streamBuffer, _IOLBF, sizeof streamBuffer);
}

ConsoleCapture::~ConsoleCapture()
{
    Restore();
    if (m_file)
        std::fclose(m_file);
}

void ConsoleCapture::Restore()
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_savedOut >= 0) {
        dup2(m_savedOut, STDOUT_FILENO);
        // The buffering the standard library gives the stream it is back on.
        std::setvbuf(stdout, streamBuffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, sizeof streamBuffer);
        close(m_savedOut);
        m_savedOut = -1;
    }
    if (m_savedErr >= 0) {
        dup2(m_savedErr, STDERR_FILENO);
        close(m_savedErr);
        m_savedErr = -1;
    }
}

std::string ConsoleCapture::Finish()
{
    Restore();
    if (!m_file)
        return std::string();
    struct stat status {};
    long size = fstat(fileno(m_file), &status) == 0 ? static_cast<long>(status.st_size) : 0;
    std::rewind(m_file);
    std::vector<char> kept(static_cast<size_t>(size < kKeptBytes ? (size > 0 ? size : 0) : kKeptBytes));
    size_t got = kept.empty() ? 0 : std::fread(kept.data(), 1, kept.size(), m_file);
    std::fclose(m_file);
    m_file = nullptr;
    std::string text = AsOnScreen(std::string(kept.data(), got));
    if (size > kKeptBytes)
        text += "(" + std::to_string(size - kKeptBytes) + " more bytes of output)\n";
    return text;
}
