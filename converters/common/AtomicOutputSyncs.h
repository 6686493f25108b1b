// The syncs of a run's many outputs (songsplt's songs), begun on a thread of their own while the run
// writes the next ones, so that the commit at the end finds most outputs on the disk already.
// Nothing takes its final name here: AtomicOutput::CommitAll still renames every output only once
// all are synced, and reports the first that could not be.
#pragma once

#include <condition_variable>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

class AtomicOutput;

class AtomicOutputSyncs {
public:
    // Only outputs this long are synced behind: each sync costs the disk a flush and the file system
    // a journal commit, which holds up the creation and the writing of the next outputs meanwhile.
    // Shorter ones are synced together at the commit, where their flushes are done as one.
    static constexpr off_t kLongOutput = 1024 * 1024;

    AtomicOutputSyncs() = default;
    ~AtomicOutputSyncs();
    AtomicOutputSyncs(const AtomicOutputSyncs&) = delete;
    AtomicOutputSyncs& operator=(const AtomicOutputSyncs&) = delete;

    // output is closed and complete; it is not touched by its owner until Finish has returned. Its
    // sync begins behind when it is long.
    void Closed(AtomicOutput& output);
    // Waits for the sync under way; the outputs not synced yet are left to the commit. A failed sync
    // stays on its output, whose commit then fails with it.
    void Finish();

private:
    void Start();
    void SyncInTurn();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<AtomicOutput*> m_waiting;
    bool m_ending = false;
    bool m_started = false;  // once: without a thread, every output is synced at the commit
    std::thread m_thread;
};
