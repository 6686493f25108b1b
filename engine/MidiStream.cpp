// MidiStream: opening, the read and write windows, flushing and closing.
#include "engine/MidiStream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Sizes beyond 2 GiB are outside the 32-bit design; clamp instead of overflowing.
int MeasureFile(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size < 0)
        return 0;
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

constexpr unsigned kPage = 4096;
}  // namespace

MidiStream::MidiStream(const char* path, FILE* file, int mode)
{
    MidiStream::Open(path, file, mode);
}

MidiStream::~MidiStream()
{
    MidiStream::Close();
}

bool MidiStream::Open(const char* path, FILE* file, int mode)
{
    ownsBuffer = true;
    this->path = path;
    buffer = nullptr;
    bufferSize = 0;
    windowLength = 0;
    windowOffset = 0;
    writeMode = mode == WriteFile;
    writeFailed = false;

    if (file) {
        this->file = file;
        ownsFile = false;
    } else {
        ownsFile = true;
        this->file = path ? std::fopen(path, writeMode ? "wb" : "rb") : nullptr;
    }

    fileSize = this->file && !writeMode ? MeasureFile(this->file) : 0;
    writeHandleOffset = file ? -1 : 0;  // a file opened for writing starts empty; a supplied one, unknown
    if (this->file && ownsFile && mode == ReadWindowed)
        StartReadAhead();

    if (fileSize > 0 && mode == WholeFile) {
        unsigned size = static_cast<unsigned>(fileSize);
        UseBuffer(new (std::nothrow) unsigned char[size], size, true);
        if (buffer && !Window(0, size)) {
            // A short read: fall back to the window rather than keep a buffer that lies.
            delete[] buffer;
            buffer = nullptr;
        }
    }
    if (this->file && !buffer) {
        unsigned size = writeMode ? kWriteWindowSize : kWindowSize;
        UseBuffer(new (std::nothrow) unsigned char[size], size, true);
    }
    if (!buffer)
        UseBuffer(inlineBuffer, kInlineSize, false);
    return this->file != nullptr;
}

// A file smaller than the largest read-ahead gets one that holds it whole, so that the probe of many
// small files allocates no more than before. Without the memory the window is read from the handle,
// as for a supplied one.
void MidiStream::StartReadAhead()
{
    const unsigned size = std::clamp(static_cast<unsigned>(fileSize), kWindowSize, kReadAheadSize);
    readAhead = new (std::nothrow) unsigned char[size];
    if (!readAhead)
        return;
    readAheadSize = size;
    readAheadLength = 0;
    readAheadOffset = 0;
    readAheadStep = 0;
    UseBuffer(readAhead, kWindowSize, false);
}

void MidiStream::UseBuffer(unsigned char* bytes, unsigned size, bool owned)
{
    buffer = bytes;
    bufferSize = bytes ? size : 0;
    ownsBuffer = owned;
}

void MidiStream::Close()
{
    Flush();
    if (file && ownsFile) {
        if (std::fclose(file) != 0 && writeMode)
            FailWrite(errno);
        file = nullptr;
    }
    if (ownsBuffer)
        delete[] buffer;
    delete[] readAhead;
    readAhead = nullptr;
    readAheadSize = 0;
    buffer = nullptr;
    bufferSize = 0;
    windowLength = 0;
    windowOffset = 0;
}

// Once: after the first failure the file is lost anyway, and each later window would only repeat it.
void MidiStream::FailWrite(int errorNumber)
{
    if (writeFailed)
        return;
    writeFailed = true;
    Error(WriteErrorText(path, errorNumber).c_str());
}

void MidiStream::Error(const char* message)
{
    std::fprintf(stderr, "error: %s\n", message);
}

void MidiStream::Warning(const char* message)
{
    std::fprintf(stderr, "warning: %s\n", message);
}

unsigned MidiStream::Available(int offset) const
{
    if (offset < 0)
        return 0;
    if (writeMode)
        return offset > fileSize ? 0 : bufferSize;
    if (offset >= fileSize)
        return 0;
    unsigned rest = static_cast<unsigned>(fileSize - offset);
    return rest < bufferSize ? rest : bufferSize;
}

unsigned char* MidiStream::MoveWindow(int offset, unsigned count)
{
    return writeMode ? WriteWindow(offset, count) : ReadWindow(offset, count);
}

unsigned char* MidiStream::ReadWindow(int offset, unsigned count)
{
    if (offset < 0 || !buffer || count > bufferSize || static_cast<int64_t>(offset) + count > fileSize)
        return nullptr;
    int64_t end = static_cast<int64_t>(offset) + count;
    bool inside = offset >= windowOffset && end <= static_cast<int64_t>(windowOffset) + windowLength;
    if (file && !inside) {
        if (!Refill(offset)) {
            windowLength = 0;
            return nullptr;
        }
        return buffer;
    }
    return inside ? buffer + (offset - windowOffset) : nullptr;
}

// A window that moves on while the handle stands right after it keeps its bytes from offset and reads
// only the rest, with no seek: a seek costs a system call per window even where the handle already is.
bool MidiStream::Refill(int offset)
{
    if (WindowInReadAhead())
        return RefillFromReadAhead(offset);
    int64_t windowEnd = static_cast<int64_t>(windowOffset) + windowLength;
    bool readOn = offset >= windowOffset && offset <= windowEnd && HandleAt(windowEnd);
    unsigned kept = readOn ? static_cast<unsigned>(windowEnd - offset) : 0;
    if (kept > 0)
        std::memmove(buffer, buffer + (offset - windowOffset), kept);
    windowOffset = offset;
    windowLength = Available(offset);
    if (!readOn && std::fseek(file, offset, SEEK_SET) != 0)
        return false;
    unsigned rest = windowLength - kept;
    return std::fread(buffer + kept, 1, rest, file) == rest;
}

// True while the window is a view into the read-ahead (up to its end, for an empty window); false once
// a subclass gave the stream a window of its own, which the handle fills as for a supplied one.
bool MidiStream::WindowInReadAhead() const
{
    const auto at = reinterpret_cast<uintptr_t>(buffer);
    const auto start = reinterpret_cast<uintptr_t>(readAhead);
    return readAhead && bufferSize <= readAheadSize && at >= start && at - start <= readAheadSize;
}

bool MidiStream::RefillFromReadAhead(int offset)
{
    windowOffset = offset;
    windowLength = Available(offset);
    const int64_t end = static_cast<int64_t>(offset) + windowLength;
    const bool held = offset >= readAheadOffset && end <= static_cast<int64_t>(readAheadOffset) + readAheadLength;
    if (!held && !ReadAhead(offset, end))
        return false;
    buffer = readAhead + (offset - readAheadOffset);
    return true;
}

// Reads on from the read-ahead's end, keeping its bytes from offset, or from offset after a jump. A
// jump reads a page, as the handle's own buffer would: a reader that jumps between tracks reads
// little of each. Each read that follows on reads twice as much, up to the whole read-ahead.
bool MidiStream::ReadAhead(int offset, int64_t end)
{
    const int64_t aheadEnd = static_cast<int64_t>(readAheadOffset) + readAheadLength;
    const bool readOn = offset >= readAheadOffset && offset <= aheadEnd && HandleAt(aheadEnd);
    const unsigned kept = readOn ? static_cast<unsigned>(aheadEnd - offset) : 0;
    if (kept > 0)
        std::memmove(readAhead, readAhead + (offset - readAheadOffset), kept);
    readAheadStep = readOn && readAheadStep > 0 ? std::min(readAheadStep * 2, readAheadSize) : kPage;
    const int64_t from = static_cast<int64_t>(offset) + kept;
    int64_t count = std::min<int64_t>({readAheadStep, readAheadSize - kept, fileSize - from});
    // Whole pages, which the handle passes straight to the system, unless the file ends first.
    if (count >= kPage && from + count < fileSize)
        count -= count % kPage;
    count = std::max(count, end - from);
    readAheadOffset = offset;
    readAheadLength = kept;
    if (!readOn && std::fseek(file, offset, SEEK_SET) != 0)
        return false;
    const size_t got = std::fread(readAhead + kept, 1, static_cast<size_t>(count), file);
    readAheadLength = kept + static_cast<unsigned>(got);
    // Beyond the window, a file that was cut short since it was measured fails where it fails.
    return from + static_cast<int64_t>(got) >= end;
}

// Asked each time: the handle may be shared with other streams or moved by a callback.
bool MidiStream::HandleAt(int64_t offset) const
{
    return !std::feof(file) && std::ftell(file) == offset;
}

unsigned char* MidiStream::WriteWindow(int offset, unsigned count)
{
    if (offset < 0 || !buffer || count > bufferSize || offset > fileSize)
        return nullptr;
    int64_t end = static_cast<int64_t>(offset) + count;
    if (end > INT_MAX)
        return nullptr;
    int64_t windowEnd = static_cast<int64_t>(windowOffset) + windowLength;
    if (offset < windowOffset || offset > windowEnd || end > static_cast<int64_t>(windowOffset) + bufferSize) {
        Flush();
        windowOffset = offset;
        windowLength = count;
    } else if (end > windowEnd) {
        windowLength = static_cast<unsigned>(end - windowOffset);
    }
    if (end > fileSize)
        fileSize = static_cast<int>(end);
    return buffer + (offset - windowOffset);
}

void MidiStream::Flush()
{
    if (!writeMode || windowLength == 0)
        return;
    // After a failed write the window is dropped: the file is incomplete whatever follows.
    if (file && !writeFailed) {
        // Appending where the handle stands needs no seek, and without one the standard library
        // gathers the windows into larger writes instead of writing out each 1024 bytes on its own.
        // A write handle is the stream's alone: it knows where it left it, with no system call.
        if ((writeHandleOffset != windowOffset && std::fseek(file, windowOffset, SEEK_SET) != 0) ||
            std::fwrite(buffer, 1, windowLength, file) != windowLength) {
            writeHandleOffset = -1;
            FailWrite(errno);
        } else {
            writeHandleOffset = static_cast<int64_t>(windowOffset) + windowLength;
        }
    }
    windowLength = 0;
}

std::string WriteErrorText(const char* path, int errorNumber)
{
    // The writer goes back to patch lengths and counts, which a pipe or a terminal cannot take.
    const char* reason = errorNumber == ESPIPE ? "not seekable (a pipe or a terminal cannot take a MIDI file)"
                                               : std::strerror(errorNumber);
    return std::string("write error on ") + (path ? path : "output") + ": " + reason;
}
