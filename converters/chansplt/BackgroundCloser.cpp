// BackgroundCloser: the hand-over and the closing thread.
#include "converters/chansplt/BackgroundCloser.h"

#include <new>

#include "converters/common/ThreadWithoutSignals.h"

BackgroundCloser::~BackgroundCloser()
{
    {
        // Set under the lock, the flag cannot slip in between the thread's test of it and its
        // going to sleep. The lock is released before the join, since the thread needs it to
        // finish.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_handedOver.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundCloser::Close(FILE* file, size_t size)
{
    // When HandOver returns false the file was not queued, so closing it here cannot close it
    // twice.
    if (size < kWorthAThread || !HandOver(file))
        std::fclose(file);
}

bool BackgroundCloser::HandOver(FILE* file)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_noThread)
            return false;
        if (!m_thread.joinable()) {
            // The new thread blocks on m_mutex until this call has queued its file.
            m_thread = ThreadWithoutSignals([this] { CloseHandedOver(); });
            if (!m_thread.joinable()) {
                m_noThread = true;
                return false;
            }
        }
        try {
            m_files.push_back(file);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    m_handedOver.notify_one();
    return true;
}

void BackgroundCloser::CloseHandedOver()
{
    std::vector<FILE*> closing;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_handedOver.wait(lock, [this] { return m_finished || !m_files.empty(); });
            // Waking with nothing queued means m_finished; files still queued at that time are
            // closed first.
            if (m_files.empty())
                return;
            // Taking the whole list lets fclose run without the lock, so Close never waits for it.
            closing.swap(m_files);
        }
        for (FILE* file : closing)
            std::fclose(file);
        closing.clear();
    }
}
