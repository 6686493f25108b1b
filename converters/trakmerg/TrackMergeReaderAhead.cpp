// TrackMergeReader: a run of a track's common events decoded ahead of the merge, and their delivery.
#include "converters/trakmerg/TrackMergeReader.h"
#include "engine/MidiBytes.h"
#include "engine/MidiReaderDispatch.h"

// Kinds, running status, zero deltas and the look for an end of track are worked out with no branch:
// in a mixed file they come in no order. The loop's branches are all on events that end the run.
int TrackMergeReader::DecodeAhead(int trackEnd, int64_t time, AheadEvents& ahead, int64_t limit)
{
    using namespace MidiBytes;
    // An event's bytes, the longest delta after it and the look for an end of track there.
    constexpr int kRoom = 3 + 4 + sizeof kEndOfTrack;
    AheadEvent* const events = ahead.Room();
    const int capacity = ahead.RoomSize();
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
        events[count++] = {
            time,     next - at, static_cast<uint8_t>(status), static_cast<uint8_t>(data0), static_cast<uint8_t>(data1),
            endsTrack};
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
    ahead.Added(count);
    return count;
}

void TrackMergeReader::Deliver(const AheadEvent& event)
{
    DispatchTo(*this, event.status, event.data0, event.data1);
}
