// MidiReader: construction, opening and the reading primitives at position.
#include "engine/MidiReader.h"

#include <climits>

namespace {
const char kOutOfMemory[] = "out of memory";
const char kEventTooLarge[] = "midi event larger than internal bufsize ignored";
const char kUnexpectedEnd[] = "unexpected end of file";
}  // namespace

// The base constructor gets no path or handle, so its own Open settles on the inline buffer and
// acquires nothing. That matters because Open does not release what an earlier Open acquired. The
// real arguments go to this class's Open in the body.
MidiReader::MidiReader(const char* path, FILE* file, int mode) : MidiStream(nullptr, nullptr, mode)
{
    MidiReader::Open(path, file, mode);
}

bool MidiReader::Open(const char* path, FILE* file, int mode)
{
    format = trackCount = division = trackNumber = 0;
    tempo = 0;
    chunkLength = 0;
    chunkStart = eventStart = position = 0;
    trackStop = abort = false;
    trackChannel = runningStatus = -1;
    progressLow = progressHigh = 0;  // another file size: the cached percentage is void
    return MidiStream::Open(path, file, mode);
}

void MidiReader::Close()
{
    MidiStream::Close();
}

void MidiReader::Error(const char* message)
{
    MidiStream::Error(message);
}

void MidiReader::Warning(const char* message)
{
    MidiStream::Warning(message);
}

// Leaves position where it is, so a caller can look ahead and still read the same bytes. Null when
// count exceeds the buffer or runs past the end of the file.
const unsigned char* MidiReader::Peek(unsigned count)
{
    return Window(position, count);
}

// Peek moves the window to position; position advances only on success. The causes of a failure
// are tested in order: with no buffer every count above 0 would also look too large. A request
// larger than the buffer is only a warning and reading may go on, whereas the end of the file sets
// trackStop and abort.
const unsigned char* MidiReader::GetOutsideWindow(unsigned count)
{
    if (const unsigned char* bytes = Peek(count)) {
        position += static_cast<int>(count);
        return bytes;
    }
    if (BufferSize() == 0) {
        Error(kOutOfMemory);
    } else if (count > BufferSize()) {
        Warning(kEventTooLarge);
    } else if (count > 0) {
        Error(kUnexpectedEnd);
        trackStop = true;
        abort = true;
    }
    return nullptr;
}

// High byte first: 01 E0 gives 480. A failed read also gives 0, so a caller that must tell the two
// apart checks abort.
unsigned MidiReader::Read16()
{
    const unsigned char* bytes = Get(2);
    return bytes ? (unsigned{bytes[0]} << 8) | bytes[1] : 0;
}

unsigned MidiReader::Read24()
{
    const unsigned char* bytes = Get(3);
    return bytes ? (unsigned{bytes[0]} << 16) | (unsigned{bytes[1]} << 8) | bytes[2] : 0;
}

unsigned MidiReader::Read32()
{
    const unsigned char* bytes = Get(4);
    // Each byte is widened to unsigned before its shift, since a first byte of 0x80 or more
    // shifted by 24 would overflow an int.
    return bytes ? (unsigned{bytes[0]} << 24) | (unsigned{bytes[1]} << 16) | (unsigned{bytes[2]} << 8) | bytes[3] : 0;
}

// The quantity runs across the window's end or into the end of the file: one byte at a time.
unsigned MidiReader::ReadVarLenByBytes()
{
    // Seven bits per byte, high group first: 81 48 gives 1 * 128 + 72 = 200 with varLenSize 2. The
    // fourth byte ends the value even if its top bit is set, so the result fits in 28 bits.
    unsigned value = 0;
    varLenSize = 0;
    while (varLenSize < 4) {
        int byte = ReadByte();
        if (byte < 0) {
            abort = true;
            return 0;
        }
        ++varLenSize;
        value = (value << 7) | (static_cast<unsigned>(byte) & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    return value;
}

// A refused skip leaves position unchanged; landing exactly on the end of the file is allowed.
// Lengths above INT_MAX that a caller casts to int arrive negative and are refused here.
bool MidiReader::Skip(int count)
{
    if (count < 0 || static_cast<long long>(position) + count > FileSize())
        return false;
    position += count;
    return true;
}

// May move the window, so a pointer from an earlier Peek must not be used afterwards. The wide
// offset lets callers add lengths without wrapping; -1 stands for no byte.
int MidiReader::ByteAt(long long offset)
{
    if (offset < 0 || offset > INT_MAX)
        return -1;
    const unsigned char* byte = Window(static_cast<int>(offset), 1);
    return byte ? *byte : -1;
}

int MidiReader::OffsetAfter(int offset, unsigned length)
{
    // Summed in 64 bits and capped: a chunk length of 0xFFFFFFFF gives INT_MAX instead of a
    // negative offset.
    long long end = static_cast<long long>(offset) + length;
    return end > INT_MAX ? INT_MAX : static_cast<int>(end);
}
