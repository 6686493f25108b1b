// WriteBehind: two blocks, one filled by the caller while the thread writes the other.
#include "converters/common/WriteBehind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

#include "converters/common/ThreadWithoutSignals.h"

size_t OutputFile::WriteAt(const char* bytes, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t written = pwrite(descriptor, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A short write always says why, so that no caller takes it for success.
            if (written == 0)
                errno = EIO;
            break;
        }
        done += static_cast<size_t>(written);
    }
    end = std::max(end, offset + static_cast<off_t>(done));
    if (end - writtenOut >= kWritebackStep) {
        sync_file_range(descriptor, writtenOut, end - writtenOut, SYNC_FILE_RANGE_WRITE);
        writtenOut = end;
    }
    return done;
}

std::unique_ptr<WriteBehind> WriteBehind::Start(OutputFile& file)
{
    try {
        std::unique_ptr<WriteBehind> behind(new WriteBehind(file));
        if (behind->m_filling.bytes && behind->m_writing.bytes)
            return behind;
    } catch (const std::exception&) {
        // Short of memory or of a lock: the output is written without a thread.
    }
    return nullptr;
}

WriteBehind::WriteBehind(OutputFile& file) : m_file(&file)
{
    // Without a thread, HandOver writes each block itself.
    m_thread = ThreadWithoutSignals([this] { WriteBlocks(); });
}

WriteBehind::~WriteBehind()
{
    Finish();
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
}

bool WriteBehind::Write(const char* bytes, size_t size, off_t offset)
{
    if (m_filling.size > 0 && offset != m_filling.offset + static_cast<off_t>(m_filling.size) && !HandOver())
        return false;
    while (size > 0) {
        if (m_filling.size == kBlockSize && !HandOver())
            return false;
        if (m_filling.size == 0)
            m_filling.offset = offset;
        const size_t piece = std::min(size, kBlockSize - m_filling.size);
        std::memcpy(m_filling.bytes.get() + m_filling.size, bytes, piece);
        m_filling.size += piece;
        bytes += piece;
        offset += static_cast<off_t>(piece);
        size -= piece;
    }
    return !Failed();
}

bool WriteBehind::Finish()
{
    const bool handed = m_filling.size == 0 || HandOver();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    errno = m_errorNumber;
    return handed && m_errorNumber == 0;
}

void WriteBehind::Resume(OutputFile& file)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file = &file;
    m_errorNumber = 0;
}

bool WriteBehind::HandOver()
{
    if (!m_thread.joinable()) {
        const size_t written = m_file->WriteAt(m_filling.bytes.get(), m_filling.size, m_filling.offset);
        if (written < m_filling.size && m_errorNumber == 0)
            m_errorNumber = errno;
        m_filling.size = 0;
        return !Failed();
    }
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        std::swap(m_filling, m_writing);
        m_busy = true;
    }
    m_changed.notify_all();
    m_filling.size = 0;
    return !Failed();
}

bool WriteBehind::Failed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    errno = m_errorNumber;
    return m_errorNumber != 0;
}

void WriteBehind::WriteBlocks()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_busy || m_ending; });
        if (!m_busy)
            return;
        const bool failed = m_errorNumber != 0;
        lock.unlock();
        // After a failure the file is lost anyway: later blocks are dropped.
        int error = 0;
        if (!failed && m_file->WriteAt(m_writing.bytes.get(), m_writing.size, m_writing.offset) < m_writing.size)
            error = errno;
        lock.lock();
        if (m_errorNumber == 0)
            m_errorNumber = error;
        m_busy = false;
        m_changed.notify_all();
    }
}

std::unique_ptr<WriteBehind> WriteBehindLender::Lend(OutputFile& file)
{
    if (!m_idle)
        return WriteBehind::Start(file);
    m_idle->Resume(file);
    return std::move(m_idle);
}
