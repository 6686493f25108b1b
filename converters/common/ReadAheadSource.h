// ReadAheadSource: a source file that a thread of its own reads ahead, for a tool that reads it once
// from start to end (songsplt, songpack): the kernel's copy of the next bytes into memory then runs
// beside the decoding instead of inside it. Handle() reads exactly as a handle of fopen would, at any
// position: the bytes, the end of the file, a read error and its errno; only where it is read from
// differs. Made before the reader that is given Handle(), closed after it.
#pragma once

#include <cstdio>
#include <memory>

class ReadAheadSource {
public:
    // A block is read ahead while the caller takes the ones before; the thread is woken once half the
    // ring is free, so that a wake-up (a system call of the caller's) serves 512 KB.
    static constexpr size_t kBlockSize = 64 * 1024;
    static constexpr size_t kBlocks = 16;

    explicit ReadAheadSource(const char* path);
    // Ends the thread, then closes the file.
    ~ReadAheadSource();
    ReadAheadSource(const ReadAheadSource&) = delete;
    ReadAheadSource& operator=(const ReadAheadSource&) = delete;

    // Null when path cannot be opened, with errno telling why, as from fopen.
    FILE* Handle() const { return m_file; }

private:
    struct Ring;

    std::unique_ptr<Ring> m_ring;      // read through the handle; outlives it
    std::unique_ptr<char[]> m_buffer;  // the handle's; outlives it
    FILE* m_file = nullptr;
};
