// AtomicOutputSyncs: one thread that syncs the long closed outputs in turn, behind the writing.
#include "converters/common/AtomicOutputSyncs.h"

#include <new>

#include "converters/common/AtomicOutput.h"
#include "converters/common/ThreadWithoutSignals.h"

AtomicOutputSyncs::~AtomicOutputSyncs()
{
    Finish();
}

void AtomicOutputSyncs::Closed(AtomicOutput& output)
{
    if (output.m_direct || output.m_temporaryPath.empty() || output.m_size < kLongOutput)
        return;
    // Outputs closed on several threads at once come in one at a time.
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_started)
        Start();
    if (!m_thread.joinable())
        return;
    try {
        m_waiting.push_back(&output);
    } catch (const std::bad_alloc&) {
        return;  // synced at the commit
    }
    lock.unlock();
    m_changed.notify_all();
}

void AtomicOutputSyncs::Finish()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void AtomicOutputSyncs::Start()
{
    m_started = true;
    m_thread = ThreadWithoutSignals([this] { SyncInTurn(); });
}

void AtomicOutputSyncs::SyncInTurn()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (size_t next = 0;; ++next) {
        m_changed.wait(lock, [&] { return m_ending || next < m_waiting.size(); });
        if (m_ending)
            return;
        AtomicOutput& output = *m_waiting[next];
        lock.unlock();
        output.Sync();
        lock.lock();
    }
}
