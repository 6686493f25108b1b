// MidiReader: the header search, the header and track chunks, progress and the pause check, the
// whole-file read, the channel scan of a track and the length of a system exclusive body.
#include "engine/MidiReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/MidiBytes.h"

using namespace MidiBytes;

namespace {
const char kMissingHeader[] = "missing midi header MThd";
const char kIllegalHeader[] = "illegal midi header";
const char kInvalidVersion[] = "invalid midi version";
const char kWrongType[] = "wrong midi type";
const char kMissingTrack[] = "missing midi track MTrk";

constexpr int kHeaderSearchStarts = 1024;  // a further window is taken only from offsets below this
constexpr unsigned kPauseMilliseconds = 3600;
}  // namespace

int MidiReader::FindHeader()
{
    int offset = 0;
    while (offset < FileSize()) {
        position = offset;
        unsigned length = Available(offset);
        const unsigned char* window = Peek(length);
        if (!window)
            break;
        unsigned scan = 0;
        for (; scan + kTagSize <= length; ++scan) {
            if (std::memcmp(window + scan, "MThd", kTagSize) == 0) {
                position = offset + static_cast<int>(scan);
                return position;
            }
        }
        // The last three bytes may begin a tag that the next window completes.
        int next = offset + static_cast<int>(scan);
        if (FileSize() - next < kTagSize || next >= kHeaderSearchStarts)
            break;
        offset = next;
    }
    position = 0;
    return -1;
}

bool MidiReader::ReadHeader()
{
    abort = false;
    if (!File())
        return false;
    int start = FindHeader();
    if (start < 0 || Read32() != kHeaderTag) {
        Error(kMissingHeader);
        return false;
    }
    chunkLength = Read32();
    chunkStart = start;
    if (chunkLength < kHeaderLength) {
        Error(kIllegalHeader);
        return false;
    }
    format = static_cast<int>(Read16());
    if (format > 2) {
        Error(kInvalidVersion);
        return false;
    }
    trackCount = static_cast<int>(Read16());
    division = static_cast<int>(Read16());
    tempo = kDefaultTempo;
    if (format == 0 && trackCount > 1)
        Warning(kWrongType);
    OnHeader(format, trackCount, division);
    position = OffsetAfter(OffsetAfter(chunkStart, kChunkHeaderSize), chunkLength);
    return !abort;
}

bool MidiReader::ReadTrack(int number)
{
    if (abort)
        return false;
    trackStop = false;
    runningStatus = -1;
    runsToPick = 0;
    eventStart = position;
    if (Read32() != kTrackTag) {
        Error(kMissingTrack);
        return false;
    }
    chunkLength = Read32();
    if (abort)
        return false;  // the file ended inside the chunk header
    trackChannel = ScanTrackChannel(chunkLength);
    OnTrackStart(number, chunkLength, trackChannel);
    chunkStart = eventStart = position;
    int trackEnd = OffsetAfter(position, chunkLength);

    if (!(flags & SkipTrackEvents) && !ReadTrackEvents(trackEnd))
        return false;
    if (abort)
        return false;  // refused in OnTrackStart or OnHugeDelta: not a track read to its end
    trackStop = false;
    position = eventStart = trackEnd;
    OnTrackEnd(number);
    return true;
}

bool MidiReader::ReadFile()
{
    abort = false;
    eventStart = position;
    if (!ReadHeader())
        return false;
    for (int number = 1; number <= trackCount; ++number) {
        trackNumber = number;
        if (!ReadTrack(number))
            return false;
    }
    if (position >= FileSize()) {
        progress = 100;
        OnProgress(100);
    }
    OnFileEnd();
    return true;
}

// Recomputes the percentage only when position left the range of the last one, so the event loop
// divides about a hundred times per file instead of once per event.
void MidiReader::UpdateProgress()
{
    long long size = FileSize();
    if (size <= 0)
        return;
    int percent = static_cast<int>(position * 100LL / size);
    progressPercent = percent;
    progressLow = static_cast<int>((percent * size + 99) / 100);
    progressHigh = static_cast<int>(std::min<long long>(((percent + 1) * size + 99) / 100, INT_MAX));
    if (percent != progress) {
        progress = percent;
        OnProgress(percent);
    }
}

// About an hour or more of whole milliseconds at the current tempo; asked for deltas from
// kPauseCheckFrom on only.
bool MidiReader::IsHugePause(unsigned delta) const
{
    if (division == 0)
        return false;
    unsigned millisecondsPerTick = tempo / (static_cast<unsigned>(division) * 1000);
    return static_cast<unsigned long long>(delta / 1000) * millisecondsPerTick >= kPauseMilliseconds;
}

// A look-ahead: it stops quietly where the file ends, leaving the report to the event loop.
int MidiReader::ScanTrackChannel(unsigned length)
{
    if (flags & SkipTrackEvents)
        return -1;
    int start = position;
    // The first window's worth in every mode: a whole-file buffer would otherwise scan the whole track.
    unsigned range = std::min({Available(position), length, kWindowSize});
    if (!Peek(range))
        return -1;
    int end = start + static_cast<int>(range);
    int result = -1;
    int scanStatus = -1;
    while (position < end) {
        unsigned ignoredDelta;
        if (!ScanVarLen(ignoredDelta))
            break;
        int status = ByteAt(position);
        if (status < 0)
            break;
        if (status >= kStatusBit || scanStatus < 0)
            ++position;
        else
            status = scanStatus;
        int channel = -1;
        bool stop = false;
        if (IsChannelStatus(status)) {
            Skip(static_cast<int>(ChannelDataBytes(status)));
            channel = status & kChannelMask;
        } else if (status == kSysex) {
            unsigned left = position < end ? static_cast<unsigned>(end - position) : 0;
            unsigned bodyLength = ReadSysexLength(left);
            stop = bodyLength == 0 || !Skip(static_cast<int>(bodyLength));
        } else if (status == kMeta) {
            Skip(1);
            unsigned metaLength;
            if (ScanVarLen(metaLength))
                Skip(static_cast<int>(metaLength));
            else
                stop = true;
        } else if (int dataBytes = SystemDataBytes(status); dataBytes >= 0) {
            Skip(dataBytes);
        } else {
            stop = true;  // undefined, or a data byte with no status
        }
        if (stop)
            break;
        if (IsChannelStatus(status))
            scanStatus = status;
        if (channel >= 0) {
            if (result == -1) {
                result = channel;
            } else if (result != channel) {
                result = -2;
                break;
            }
        }
    }
    position = start;
    return result;
}

bool MidiReader::ScanVarLen(unsigned& value)
{
    value = 0;
    for (int size = 0; size < 4; ++size) {
        int byte = ByteAt(position);
        if (byte < 0)
            return false;
        ++position;
        value = (value << 7) | (static_cast<unsigned>(byte) & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    return true;
}

unsigned MidiReader::ReadSysexLength(unsigned limit)
{
    int start = position;
    unsigned size = std::min(Available(position), limit);
    const unsigned char* window = size ? Peek(size) : nullptr;
    if (!window)
        return 0;

    unsigned length;
    unsigned prefix;
    if (window[0] < kStatusBit) {
        length = window[0];
        prefix = 1;
        if (size >= length + 1 && window[length] == kSysexEnd) {
            position = start + 1;
            return length;
        }
    } else if (size >= 2 && window[1] < kStatusBit) {
        length = (window[0] & 0x7Fu) << 7 | window[1];
        prefix = 2;
        if (size >= length + 2 && window[length + 1] == kSysexEnd) {
            position = start + 2;
            return length;
        }
    } else if (size >= 3 && window[2] < kStatusBit) {
        length = (window[0] & 0x7Fu) << 14 | (window[1] & 0x7Fu) << 7 | window[2];
        prefix = 3;
    } else if (size >= 4 && window[3] < kStatusBit) {
        length = (window[0] & 0x7Fu) << 21 | (window[1] & 0x7Fu) << 14 | (window[2] & 0x7Fu) << 7 | window[3];
        prefix = 4;
    } else {
        length = limit;
        prefix = 0;
    }
    if (length <= limit && ByteAt(static_cast<long long>(start) + prefix + length - 1) == kSysexEnd) {
        position = start + static_cast<int>(prefix);
        return length;
    }

    // No valid prefix: the body starts right after the status byte and runs to the first 0xF7.
    position = start;
    for (unsigned count = 1; count <= limit; ++count) {
        const unsigned char* byte = Get(1);
        if (!byte)
            break;
        if (*byte == kSysexEnd) {
            position = start;
            return count;
        }
    }
    position = start;
    return 0;
}
