// TrackMergeReader::DecodeRun, for the files whose takers it serves.
#pragma once

#include "converters/trakmerg/TrackMergeReader.h"
#include "engine/MidiBytes.h"

// Kinds, running status, zero deltas and the look for an end of track are worked out with no branch:
// in a mixed file they come in no order. The loop's branches are all on events that end the run.
template <typename Taker>
inline int TrackMergeReader::DecodeRun(int trackEnd, int64_t time, int capacity, int64_t limit, Taker& taker)
{
    using namespace MidiBytes;
    // An event's bytes, the longest delta after it and the look for an end of track there.
    constexpr int kRoom = 3 + 4 + sizeof kEndOfTrack;
    int offset = windowOffset;
    int lastStart = offset + static_cast<int>(windowLength) - kRoom;
    int count = 0;
    int at = position;
    int running = runningStatus;
    int lastAt = eventStart;
    unsigned lastSize = varLenSize;
    if (at < offset)
        return 0;
    while (count < capacity && time < limit) {
        // The window moves on here, once in many events, so that a run does not stop at its end;
        // where it cannot, the general way reads on and reports.
        if (at > lastStart) {
            if (at + kRoom > trackEnd || !Window(at, kRoom))
                break;
            offset = windowOffset;
            lastStart = offset + static_cast<int>(windowLength) - kRoom;
        }
        const unsigned char* bytes = buffer + (at - offset);
        int first = bytes[0];
        int statusBytes = first >> 7;  // 0 under running status
        int status = EventStatus(first, running);
        if (!IsChannelStatus(status))
            break;
        int twoBytes = ChannelDataBytes(status) == 2;
        unsigned data0 = bytes[statusBytes];
        unsigned data1 = bytes[statusBytes + 1] & -static_cast<unsigned>(twoBytes);
        int eventBytes = statusBytes + 1 + twoBytes;
        int eventEnd = at + eventBytes;
        // A track ending with this event, by its length, is finished the general way.
        if (((data0 | data1) & kStatusBit) || eventEnd >= trackEnd)
            break;
        const unsigned char* deltaBytes = bytes + eventBytes;
        unsigned deltaSize = 1;
        unsigned delta = deltaBytes[0];
        if (delta & 0x80)  // most deltas are one byte
            delta = DecodeVarLen(deltaBytes, deltaSize);
        int next = eventEnd + static_cast<int>(deltaSize);
        const unsigned char* after = deltaBytes + deltaSize;
        bool endsTrack = (delta == 0) & (next + static_cast<int>(sizeof kEndOfTrack) <= trackEnd) &
                         (after[0] == kEndOfTrack[0]) & (after[1] == kEndOfTrack[1]) & (after[2] == kEndOfTrack[2]);
        time += delta;
        taker.Take(time, next - at, status, data0, data1, endsTrack);
        ++count;
        lastAt = at;
        lastSize = deltaSize;
        running = status;
        at = next;
        if (endsTrack)
            break;
    }
    position = at;
    runningStatus = running;
    eventStart = lastAt;
    varLenSize = lastSize;
    return count;
}
