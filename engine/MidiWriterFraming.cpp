// MidiWriter: opening, header and track chunks, delta times, the general byte path, copies from another
// file, and finishing the file at destruction.
#include "engine/MidiWriter.h"

#include <algorithm>

#include "engine/MidiBytes.h"

using namespace MidiBytes;

namespace {
// Larger than the handle's buffer: a long copy, such as a track joined from a temporary file, is then
// read straight into the piece, in a quarter as many system calls as through that buffer.
constexpr unsigned kCopyPiece = 64 * 1024;
// Splits a pause too long for one delta: an empty text event changes nothing in the music.
constexpr int kPauseFillerType = kMetaText;
const char kHugePauseWarning[] = "generating unrealistic large pause";
const char kEventTooLong[] = "midi event too long to be written, dropped";
}  // namespace

MidiWriter::MidiWriter(const char* path, bool* writeFailed)
    : MidiStream(nullptr, nullptr, ReadWindowed), failureFlag(writeFailed)
{
    MidiWriter::Open(path, nullptr, ReadWindowed);
}

MidiWriter::MidiWriter(const char* path, FILE* file, bool* writeFailed)
    : MidiStream(nullptr, nullptr, ReadWindowed), failureFlag(writeFailed)
{
    MidiWriter::Open(path, file, ReadWindowed);
}

MidiWriter::~MidiWriter()
{
    bool created = File() != nullptr;
    if (tracksBegun > 0) {
        Seek(kTrackCountOffset);
        Write16(static_cast<uint32_t>(tracksBegun));
    }
    if (trackStart > 0)
        EndTrack();
    // Closed here rather than by the stream's destructor, so that a failed final flush or close is
    // still seen.
    MidiStream::Close();
    if (failureFlag && (!created || bytesLost || WriteFailed()))
        *failureFlag = true;
}

bool MidiWriter::Open(const char* path, FILE* file, int)
{
    trackStart = -1;
    position = 0;
    tracksBegun = 0;
    runningStatus = -1;
    endOfTrackWritten = false;
    pendingDelta = 0;
    trackTime = 0;
    division = 0;
    bytesLost = false;
    return MidiStream::Open(path, file, WriteFile);
}

void MidiWriter::OnHugePause(uint32_t)
{
    Warning(kHugePauseWarning);
}

void MidiWriter::WriteHeader(int format, int ntracks, int division)
{
    Seek(0);
    Write32(kHeaderTag);
    Write32(kHeaderLength);
    Write16(static_cast<uint32_t>(format));
    Write16(static_cast<uint32_t>(ntracks));
    this->division = division;
    Write16(static_cast<uint32_t>(division));
    trackStart = 0;
}

void MidiWriter::BeginTrack()
{
    if (trackStart > 0)
        EndTrack();
    endOfTrackWritten = false;
    runningStatus = -1;
    pendingDelta = 0;
    trackTime = 0;
    trackStart = FileSize();
    Seek(trackStart);
    Write32(kTrackTag);
    Write32(0);  // the length, patched by EndTrack
    ++tracksBegun;
}

void MidiWriter::EndTrack()
{
    // Outside a track there is no chunk to end, and nothing may be written there.
    if (trackStart <= 0)
        return;
    Seek(FileSize());
    WriteEndOfTrack();
    Seek(trackStart + kTagSize);
    Write32(static_cast<uint32_t>(FileSize() - trackStart - kChunkHeaderSize));
    trackStart = 0;
}

void MidiWriter::AddLongDelta(uint32_t ticks)
{
    if (ticks >= kHugePause)
        OnHugePause(ticks);
    uint64_t pending = static_cast<uint64_t>(pendingDelta) + ticks;
    // Write out whole four-byte deltas at once, so that the pending sum never wraps and every
    // later event keeps its exact time. Outside a track the delta is never written.
    if (trackStart > 0 && !endOfTrackWritten) {
        while (pending > kMaxVarLen) {
            pendingDelta = kMaxVarLen;
            WriteMeta(kPauseFillerType, 0, nullptr);
            pending -= kMaxVarLen;
        }
    }
    pendingDelta = static_cast<uint32_t>(pending);
}

bool MidiWriter::FitsVarLen(uint64_t length)
{
    if (length <= kMaxVarLen)
        return true;
    Error(kEventTooLong);
    bytesLost = true;
    return false;
}

void MidiWriter::WriteBytesThroughWindow(unsigned length, const unsigned char* data)
{
    if (length == 0 || !data)
        return;
    while (length > 0) {
        unsigned piece = std::min(length, Available(position));
        unsigned char* window = piece > 0 ? Window(position, piece) : nullptr;
        if (!window) {
            // The stream is closed (or the file is at its size limit): the rest is lost.
            bytesLost = true;
            return;
        }
        std::memcpy(window, data, piece);
        position += static_cast<int>(piece);
        data += piece;
        length -= piece;
    }
}

void MidiWriter::CopyFromFile(FILE* source, int offset, unsigned length)
{
    if (!source)
        return;
    long resume = std::ftell(source);
    if (std::fseek(source, offset, SEEK_SET) == 0) {
        unsigned char piece[kCopyPiece];
        while (length > 0) {
            size_t got = std::fread(piece, 1, std::min(length, kCopyPiece), source);
            if (got == 0)
                break;
            WriteBytes(static_cast<unsigned>(got), piece);
            length -= static_cast<unsigned>(got);
        }
    }
    // Whatever length was written in front of these bytes is wrong now.
    if (length > 0)
        bytesLost = true;
    // The file belongs to another stream.
    if (resume >= 0)
        std::fseek(source, resume, SEEK_SET);
}

void MidiWriter::CopyTrackFromFile(FILE* source, int offset, unsigned length)
{
    EndTrack();
    Seek(FileSize());
    CopyFromFile(source, offset, length);
    ++tracksBegun;
}

unsigned MidiWriter::HeldInFile(FILE* source, int offset, unsigned length)
{
    long resume = std::ftell(source);
    long end = std::fseek(source, 0, SEEK_END) == 0 ? std::ftell(source) : -1;
    if (resume >= 0)
        std::fseek(source, resume, SEEK_SET);
    if (offset < 0 || end <= offset)
        return 0;
    return static_cast<unsigned>(std::min<long long>(length, static_cast<long long>(end) - offset));
}
