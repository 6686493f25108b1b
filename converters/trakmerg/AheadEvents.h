// A track's common events decoded ahead of their turns in the merge: a run of channel messages with
// sound data bytes, each with the time of the track's next event. The merge writes them without a call into the
// reader per event, and each track's next time is at hand without waiting for its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

struct AheadEvent {
    int64_t nextTime;  // the time of the track's next event
    int32_t moved;     // the track's bytes from this event's start to the next event's
    uint8_t status;
    uint8_t data0;
    uint8_t data1;   // 0 for one-byte messages
    bool endsTrack;  // the next event is an end of track at a zero delta, which finishes the track
};

class AheadEvents {
public:
    static constexpr int kCapacity = 64;

    bool Empty() const { return m_next == m_end; }
    int Size() const { return static_cast<int>(m_end - m_next); }
    // The events in the track's order, Size() of them from the next one on.
    const AheadEvent* Next() const { return m_next; }
    // The last event decoded; not Empty.
    const AheadEvent& Last() const { return m_end[-1]; }
    // The next event in the track's order; not Empty.
    const AheadEvent& Take() { return *m_next++; }
    // The next count events are written; count is at most Size().
    void Skip(int count) { m_next += count; }

    // For the decoding: the room after the events held, which move to the front, then how many
    // events were added there.
    AheadEvent* Room()
    {
        AheadEvent* const front = m_events.data();
        if (m_next != front) {
            const int size = Size();
            std::memmove(front, m_next, sizeof(AheadEvent) * static_cast<unsigned>(size));
            m_next = front;
            m_end = front + size;
        }
        return m_end;
    }
    int RoomSize() const { return static_cast<int>(m_events.data() + kCapacity - m_end); }
    void Added(int count) { m_end += count; }

    AheadEvents() = default;
    AheadEvents(const AheadEvents&) = delete;
    AheadEvents& operator=(const AheadEvents&) = delete;

private:
    std::array<AheadEvent, kCapacity> m_events;
    AheadEvent* m_next = m_events.data();
    AheadEvent* m_end = m_events.data();
};
