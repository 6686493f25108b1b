// The bytes of a long output written on a thread of their own, so that the converter goes on
// decoding while the kernel copies them into its cache and starts writing them out. The thread
// writes the blocks handed over while the caller fills the next; blocks reach the file in the order
// they were given, each at its own offset, so a patch of an earlier length lands as it would at once.
// Outputs written one after the other can share one (WriteBehindLender): its thread and blocks are
// made once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <sys/types.h>
#include <thread>
#include <utility>

// A descriptor written at explicit offsets, which asks the kernel to start writing out every
// kWritebackStep new bytes: the sync at the commit then finds most of the file on the disk already.
struct OutputFile {
    static constexpr off_t kWritebackStep = 256 * 1024;

    int descriptor = -1;
    off_t end = 0;         // the end of the bytes written
    off_t writtenOut = 0;  // the bytes before this were handed to the kernel's write-out

    // size bytes at offset; fewer on a failure, with errno telling why.
    size_t WriteAt(const char* bytes, size_t size, off_t offset);
};

class WriteBehind {
public:
    static constexpr size_t kBlockSize = static_cast<size_t>(OutputFile::kWritebackStep) / 2;
    // A ring of blocks: the thread writes a block in about half the time the caller takes to fill
    // one, but it wakes up late now and then (a sleeping core); with one block handed over at a time
    // the caller waited for it at most hand-overs. A waiting thread is woken once kWakeAt blocks
    // wait: each wake-up costs the caller a system call and the core a switch. Not more: what waits
    // when an output ends, the caller waits for (songsplt's 16 songs waited 6 ms with 4).
    static constexpr size_t kBlocks = 8;
    static constexpr size_t kWakeAt = 2;

    // A WriteBehind for file, which is the thread's until Finish returns; null when its blocks
    // cannot be had. It throws nothing: its caller is the C library's stream.
    static std::unique_ptr<WriteBehind> Start(OutputFile& file);
    // Ends the thread.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Takes size bytes for offset. False, with errno set, once a block failed: the file is
    // incomplete, and these bytes are dropped.
    bool Write(const char* bytes, size_t size, off_t offset);
    // Every byte taken written; the thread then waits for another file or for its end. False, with
    // errno set, when a block failed.
    bool Finish();
    // After Finish: the same thread and blocks write to file from now on, none of the last file's
    // failure kept.
    void Resume(OutputFile& file);

private:
    explicit WriteBehind(OutputFile& file);

    struct Block {
        std::unique_ptr<char[]> bytes{new (std::nothrow) char[kBlockSize]};
        size_t size = 0;
        off_t offset = 0;
    };

    // The filled block goes to the thread, once it is done with the one before.
    bool HandOver();
    bool Failed();
    void WriteBlocks();

    Block& Filling() { return m_blocks[m_filling]; }

    OutputFile* m_file;
    Block m_blocks[kBlocks];
    size_t m_filling = 0;  // the caller's block
    // The blocks handed over and not yet written: the m_queued ones before m_filling in the ring, the
    // oldest the thread's to write.
    size_t m_queued = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_callerWaits = false;  // for a block, or for every block to be written
    bool m_threadWaits = false;  // for blocks, none being left
    bool m_ending = false;
    int m_errorNumber = 0;
    std::thread m_thread;
};

// One WriteBehind lent in turn to outputs that are written one after the other (songsplt's songs),
// so that a run of many long outputs starts one thread and allocates its blocks once.
class WriteBehindLender {
public:
    // The idle WriteBehind resumed on file, or a new one (null, as from Start, when none can be had).
    std::unique_ptr<WriteBehind> Lend(OutputFile& file);
    // A finished WriteBehind, idle until the next Lend.
    void TakeBack(std::unique_ptr<WriteBehind> behind) { m_idle = std::move(behind); }
    // A WriteBehind waits to be lent.
    bool Idle() const { return m_idle != nullptr; }

private:
    std::unique_ptr<WriteBehind> m_idle;
};
