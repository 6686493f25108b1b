// WriteBehind: a ring of blocks, one filled by the caller while the thread writes those before it.
#include "converters/common/WriteBehind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

#include "converters/common/ThreadWithoutSignals.h"

// Puts a thread between a converter and its output file: the caller copies bytes into a ring of
// blocks, and the thread writes the queued blocks in the order they were filled. Write fills a
// block, HandOver queues it and moves on to the next, WriteBlocks takes the oldest, and Finish
// waits until none is queued. m_mutex guards the queue count and the first error, but not the
// bytes, because a block belongs to either the caller or the thread at one time.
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
    // A write may go back to an earlier offset, which must not lower the end.
    end = std::max(end, offset + static_cast<off_t>(done));
    if (end - writtenOut >= kWritebackStep) {
        // Asks the kernel to begin writing these pages out; it does not make them durable as fsync
        // would.
        sync_file_range(descriptor, writtenOut, end - writtenOut, SYNC_FILE_RANGE_WRITE);
        writtenOut = end;
    }
    return done;
}

std::unique_ptr<WriteBehind> WriteBehind::Start(OutputFile& file)
{
    try {
        std::unique_ptr<WriteBehind> behind(new WriteBehind(file));
        // The thread may already run here, but with nothing queued it touches no block. If one is
        // missing, the destructor ends the thread.
        if (std::all_of(std::begin(behind->m_blocks), std::end(behind->m_blocks),
                        [](const Block& block) { return block.bytes != nullptr; }))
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
    // A block has a single offset, so it must hold one unbroken run. With 100 bytes from offset 0,
    // a write at 100 continues the block, while one at 4 hands it over first and so lands after
    // it.
    if (Filling().size > 0 && offset != Filling().offset + static_cast<off_t>(Filling().size) && !HandOver())
        return false;
    while (size > 0) {
        if (Filling().size == kBlockSize && !HandOver())
            return false;
        Block& filling = Filling();
        if (filling.size == 0)
            filling.offset = offset;
        const size_t piece = std::min(size, kBlockSize - filling.size);
        std::memcpy(filling.bytes.get() + filling.size, bytes, piece);
        filling.size += piece;
        bytes += piece;
        offset += static_cast<off_t>(piece);
        size -= piece;
    }
    // Success is provisional: an error in a queued block shows up in a later call, at the latest
    // in Finish.
    return !Failed();
}

bool WriteBehind::Finish()
{
    const bool handed = Filling().size == 0 || HandOver();
    std::unique_lock<std::mutex> lock(m_mutex);
    // HandOver wakes the thread only from kWakeAt blocks on; without this a shorter queue would
    // never be written and the wait below would not end.
    if (m_threadWaits && m_queued > 0)
        m_changed.notify_all();
    m_callerWaits = true;
    m_changed.wait(lock, [this] { return m_queued == 0; });
    m_callerWaits = false;
    errno = m_errorNumber;
    return handed && m_errorNumber == 0;
}

void WriteBehind::Resume(OutputFile& file)
{
    // The thread reads m_file without the lock while it writes, so the queue must be empty here,
    // as Finish leaves it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file = &file;
    m_errorNumber = 0;
}

bool WriteBehind::HandOver()
{
    if (!m_thread.joinable()) {
        Block& filling = Filling();
        const size_t written = m_file->WriteAt(filling.bytes.get(), filling.size, filling.offset);
        if (written < filling.size && m_errorNumber == 0)
            m_errorNumber = errno;
        filling.size = 0;
        return !Failed();
    }
    bool wake = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The next block in the ring is free once fewer than all the others wait to be written.
        m_callerWaits = true;
        m_changed.wait(lock, [this] { return m_queued < kBlocks - 1; });
        m_callerWaits = false;
        ++m_queued;
        wake = m_threadWaits && m_queued >= kWakeAt;
        // Changed under the same lock as m_queued, since WriteBlocks finds the oldest block from
        // both.
        m_filling = (m_filling + 1) % kBlocks;
    }
    if (wake)
        m_changed.notify_all();
    Filling().size = 0;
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
        m_threadWaits = m_queued == 0;
        m_changed.wait(lock, [this] { return m_queued > 0 || m_ending; });
        m_threadWaits = false;
        // m_ending counts only once the queue is empty, so blocks already handed over are still
        // dealt with.
        if (m_queued == 0)
            return;
        const bool failed = m_errorNumber != 0;
        // The oldest queued block. In a ring of 8 with m_filling 1 and 3 queued, (1 + 8 - 3) % 8
        // is block 6, followed by 7 and 0.
        const Block& writing = m_blocks[(m_filling + kBlocks - m_queued) % kBlocks];
        lock.unlock();
        // After a failure the file is lost anyway: later blocks are dropped.
        int error = 0;
        if (!failed && m_file->WriteAt(writing.bytes.get(), writing.size, writing.offset) < writing.size)
            error = errno;
        lock.lock();
        if (m_errorNumber == 0)
            m_errorNumber = error;
        // Lowered only after the write, because this frees the block for the caller to fill again.
        --m_queued;
        if (m_callerWaits)
            m_changed.notify_all();
    }
}

std::unique_ptr<WriteBehind> WriteBehindLender::Lend(OutputFile& file)
{
    if (!m_idle)
        return WriteBehind::Start(file);
    m_idle->Resume(file);
    // The move leaves m_idle empty, so another Lend before it is set again starts a new
    // WriteBehind.
    return std::move(m_idle);
}
