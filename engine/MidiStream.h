// MidiStream: the engine's file access. One FILE* handle and one buffer window over it, addressed by
// absolute offset. A read stream keeps no position of its own, so several may share a handle; a
// write stream's handle is its own while it writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class MidiStream {
public:
    // Open modes.
    enum Mode { ReadWindowed = 0, WholeFile = 1, WriteFile = 2 };

    static constexpr unsigned kWindowSize = 1024;  // every windowed reader
    // The largest read-ahead of a windowed stream that opens its own handle (a smaller file gets one
    // of its size). The window is a view into it, with no copy, and the file is read
    // in a sixteenth of the system calls of the handle's 4 KB buffer; 64 KB stays under the C
    // library's 128 KB threshold for mapping fresh pages, so that opening one file after another
    // reuses the same heap memory. The read-ahead is the stream's alone: other streams on its handle
    // (cursors that jump between tracks) read through the handle's own small buffer.
    static constexpr unsigned kReadAheadSize = 64 * 1024;
    // Every writer's: a window written out at once goes past the handle's buffer in one system call,
    // and a patch of a length within it needs no seek.
    static constexpr unsigned kWriteWindowSize = 64 * 1024;
    static constexpr unsigned kInlineSize = 16;  // fallback when no buffer can be allocated

    MidiStream(const char* path, FILE* file, int mode);
    virtual ~MidiStream();
    MidiStream(const MidiStream&) = delete;
    MidiStream& operator=(const MidiStream&) = delete;

    // Attaches a supplied handle, or opens path ("wb" in mode 2, "rb" otherwise), and sets up the
    // buffer (the read-ahead for a handle it opens in ReadWindowed). True when a handle is attached.
    // Does not release what an earlier Open acquired.
    virtual bool Open(const char* path, FILE* file, int mode);
    // Flushes a write window, closes a handle the stream opened, frees the buffers it allocated.
    virtual void Close();
    // Reports; the defaults print "error: %s\n" / "warning: %s\n" to stderr. They set no state.
    virtual void Error(const char* message);
    virtual void Warning(const char* message);

    // count bytes at offset, valid until the next Window, Flush or Close; null when unavailable.
    // In write mode the caller fills all count bytes.
    unsigned char* Window(int offset, unsigned count)
    {
        if (!writeMode && offset >= windowOffset && count <= windowLength &&
            static_cast<unsigned>(offset - windowOffset) <= windowLength - count)
            return buffer + (offset - windowOffset);
        return MoveWindow(offset, count);
    }
    // The largest count a window at offset can hold.
    unsigned Available(int offset) const;
    // Writes a write window to the file.
    void Flush();

    int FileSize() const { return fileSize; }
    unsigned BufferSize() const { return bufferSize; }
    FILE* File() const { return file; }
    // The read-ahead's size; 0 when the window is read from the handle itself.
    unsigned ReadAheadSize() const { return readAheadSize; }
    // True once some written bytes did not reach the file (a failed flush or close). The first
    // failure is reported through Error, with the system's reason; later windows are dropped unreported.
    bool WriteFailed() const { return writeFailed; }

protected:
    const char* path = nullptr;
    FILE* file = nullptr;
    unsigned char* buffer = nullptr;
    unsigned bufferSize = 0;
    unsigned windowLength = 0;
    int windowOffset = 0;
    bool writeMode = false;
    unsigned char inlineBuffer[kInlineSize] = {};
    bool ownsBuffer = false;
    bool ownsFile = false;
    int fileSize = 0;
    bool writeFailed = false;
    int64_t writeHandleOffset = 0;  // where the write handle stands after the last flush; -1 unknown

private:
    // The file's bytes [readAheadOffset, + readAheadLength); the window lies in them.
    unsigned char* readAhead = nullptr;
    unsigned readAheadSize = 0;
    unsigned readAheadLength = 0;
    int readAheadOffset = 0;
    unsigned readAheadStep = 0;  // the next read's size, which grows while the reads follow on

    void StartReadAhead();
    bool ReadAhead(int offset, int64_t end);
    unsigned char* MoveWindow(int offset, unsigned count);
    unsigned char* ReadWindow(int offset, unsigned count);
    // Moves the read window to offset, as much as it can hold there.
    bool Refill(int offset);
    bool WindowInReadAhead() const;
    bool RefillFromReadAhead(int offset);
    bool HandleAt(int64_t offset) const;
    unsigned char* WriteWindow(int offset, unsigned count);
    void UseBuffer(unsigned char* bytes, unsigned size, bool owned);
    void FailWrite(int errorNumber);
};

// "write error on <path>: <the system's reason>"; a pipe or terminal is named as not seekable.
std::string WriteErrorText(const char* path, int errorNumber);
