// A track's common events decoded ahead of their turns in the merge: a run of channel messages with
// sound data bytes, each with the time of the track's next event. The merge writes them without a call into the
// reader per event, and each track's next time is at hand without waiting for its bytes.
#pragma once

#include <array>
#include <cstdint>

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
    static constexpr int kCapacity = 32;

    bool Empty() const { return m_next == m_end; }
    // The next event in the track's order; not Empty.
    const AheadEvent& Take() { return *m_next++; }

    // For the decoding: the room, then how many events it holds from the first on.
    AheadEvent* Room() { return m_events.data(); }
    void Filled(int count)
    {
        m_next = m_events.data();
        m_end = m_next + count;
    }

    AheadEvents() = default;
    AheadEvents(const AheadEvents&) = delete;
    AheadEvents& operator=(const AheadEvents&) = delete;

private:
    std::array<AheadEvent, kCapacity> m_events;
    const AheadEvent* m_next = nullptr;
    const AheadEvent* m_end = nullptr;
};
