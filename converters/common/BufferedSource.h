// BufferedSource: a source file opened for reading with a large stdio buffer, for a tool that reads
// it once from start to end: a windowed reader then takes it in a sixteenth as many system calls as
// through the handle's default buffer. Made before the reader that is given Handle(), closed after it.
#pragma once

#include <cstdio>
#include <memory>

class BufferedSource {
public:
    static constexpr size_t kBufferSize = 64 * 1024;

    // bufferSize: the stdio buffer's; many sources open at once may each take less.
    explicit BufferedSource(const char* path, size_t bufferSize = kBufferSize);
    ~BufferedSource();
    BufferedSource(const BufferedSource&) = delete;
    BufferedSource& operator=(const BufferedSource&) = delete;

    // Null when path cannot be opened.
    FILE* Handle() const { return m_file; }

private:
    std::unique_ptr<char[]> m_buffer;  // outlives the handle that reads into it
    FILE* m_file = nullptr;
};
