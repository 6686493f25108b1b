// ReadAheadSource: a ring of blocks that a thread fills in file order while the handle takes them.
#include "converters/common/ReadAheadSource.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "converters/common/BufferedSource.h"
#include "converters/common/ThreadWithoutSignals.h"

namespace {

// size bytes at offset, fewer at the end of the file; -1 with errno on a failure.
ssize_t ReadAt(int descriptor, char* bytes, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(descriptor, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

// The handle's cookie. Block i holds the bytes from i * kBlockSize on. The blocks from released to
// readAhead - 1 are read and in the ring; the caller moves released on when it reads further, the
// thread readAhead. A read anywhere else (behind the ring, or past it after a seek) reads the file
// at once, so every position gives what a plain read would.
struct ReadAheadSource::Ring {
    struct Block {
        std::unique_ptr<char[]> bytes{new (std::nothrow) char[kBlockSize]};
        size_t size = 0;  // fewer than kBlockSize at the end of the file
        int error = 0;    // the read's errno, when it failed
    };

    int descriptor = -1;
    off_t position = 0;     // the handle's
    size_t blockCount = 0;  // of the file's size when it was opened
    Block blocks[kBlocks];
    std::mutex mutex;
    std::condition_variable changed;
    size_t released = 0;
    size_t readAhead = 0;
    bool threadWaits = false;
    bool callerWaits = false;
    bool ending = false;
    std::thread thread;

    bool HasBlocks() const
    {
        return std::all_of(std::begin(blocks), std::end(blocks),
                           [](const Block& block) { return block.bytes != nullptr; });
    }

    void ReadAhead()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            threadWaits = true;
            changed.wait(lock, [this] { return ending || (readAhead < blockCount && readAhead - released < kBlocks); });
            threadWaits = false;
            if (ending)
                return;
            Block& block = blocks[readAhead % kBlocks];
            const off_t offset = static_cast<off_t>(readAhead * kBlockSize);
            lock.unlock();
            const ssize_t got = ReadAt(descriptor, block.bytes.get(), kBlockSize, offset);
            block.error = got < 0 ? errno : 0;
            block.size = got < 0 ? 0 : static_cast<size_t>(got);
            lock.lock();
            ++readAhead;
            if (callerWaits)
                changed.notify_all();
        }
    }

    void End()
    {
        if (!thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending = true;
        }
        changed.notify_all();
        thread.join();
    }

    // At most size bytes from position, from the ring when it holds them.
    ssize_t Take(char* bytes, size_t size)
    {
        const size_t index = static_cast<size_t>(position) / kBlockSize;
        std::unique_lock<std::mutex> lock(mutex);
        if (!thread.joinable() || index < released || index >= released + kBlocks || index >= blockCount) {
            lock.unlock();
            return ReadHere(bytes, size);
        }
        // The blocks before index are passed; those the thread has not read yet it reads all the same.
        released = std::min(index, readAhead);
        const bool mustWait = readAhead <= index;
        // The thread is woken for half a ring at a time, or at once when the caller waits for it.
        if (threadWaits && (mustWait || readAhead - released <= kBlocks / 2))
            changed.notify_all();
        if (mustWait) {
            callerWaits = true;
            changed.wait(lock, [&] { return readAhead > index; });
            callerWaits = false;
            released = index;
        }
        lock.unlock();
        // From released on, the block is the caller's: the thread fills others only.
        const Block& block = blocks[index % kBlocks];
        const size_t within = static_cast<size_t>(position) - index * kBlockSize;
        if (block.error != 0) {
            errno = block.error;
            return -1;
        }
        if (within >= block.size)
            return ReadHere(bytes, size);  // the file ended there when it was read
        const size_t taken = std::min(size, block.size - within);
        std::memcpy(bytes, block.bytes.get() + within, taken);
        position += static_cast<off_t>(taken);
        return static_cast<ssize_t>(taken);
    }

    ssize_t ReadHere(char* bytes, size_t size)
    {
        const ssize_t got = ReadAt(descriptor, bytes, size, position);
        if (got > 0)
            position += got;
        return got;
    }

    static ssize_t Read(void* cookie, char* bytes, size_t size)
    {
        return size == 0 ? 0 : static_cast<Ring*>(cookie)->Take(bytes, size);
    }

    static int Seek(void* cookie, off64_t* offset, int whence)
    {
        Ring& ring = *static_cast<Ring*>(cookie);
        off_t from = ring.position;
        if (whence == SEEK_SET)
            from = 0;
        else if (whence == SEEK_END && (from = lseek(ring.descriptor, 0, SEEK_END)) < 0)
            return -1;
        else if (whence != SEEK_CUR && whence != SEEK_END) {
            errno = EINVAL;
            return -1;
        }
        const off_t at = from + *offset;
        if (at < 0) {
            errno = EINVAL;
            return -1;
        }
        ring.position = *offset = at;
        return 0;
    }

    // The descriptor is closed once the thread has ended.
    static int CloseHandle(void*) { return 0; }
};

ReadAheadSource::ReadAheadSource(const char* path)
{
    const int descriptor = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (descriptor < 0)
        return;
    struct stat status;
    // A pipe or a device is read as it comes, through a plain handle with a large buffer.
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        m_ring.reset(new (std::nothrow) Ring);
        if (m_ring && !m_ring->HasBlocks())
            m_ring.reset();
    }
    if (m_ring) {
        m_ring->descriptor = descriptor;
        m_ring->blockCount =
            static_cast<size_t>((status.st_size + static_cast<off_t>(kBlockSize) - 1) / static_cast<off_t>(kBlockSize));
        m_file = fopencookie(m_ring.get(), "r", {Ring::Read, nullptr, Ring::Seek, Ring::CloseHandle});
    }
    if (!m_file) {
        m_ring.reset();
        m_file = fdopen(descriptor, "rb");
        if (!m_file)
            close(descriptor);
    }
    // The reader's windows are taken from the handle's buffer, which is filled from the ring.
    m_buffer.reset(m_file ? new (std::nothrow) char[BufferedSource::kBufferSize] : nullptr);
    if (m_buffer)
        std::setvbuf(m_file, m_buffer.get(), _IOFBF, BufferedSource::kBufferSize);
    if (!m_ring)
        return;
    // Without a thread, every read reads the file at once.
    m_ring->thread = ThreadWithoutSignals([ring = m_ring.get()] { ring->ReadAhead(); });
}

ReadAheadSource::~ReadAheadSource()
{
    if (m_file)
        std::fclose(m_file);
    if (m_ring) {
        m_ring->End();
        close(m_ring->descriptor);
    }
}
