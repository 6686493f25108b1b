// ChanSplitReader: the quick runs, which write each common channel message straight into its
// channel's track.
#include "converters/chansplt/ChanSplitReader.h"
#include "engine/MidiBytes.h"
#include "engine/MidiReaderDispatch.h"

// Each message goes into its channel's track with the ticks since that track's last event, as the
// channel callbacks write it. The run's ticks go to the output once, at its end: below the huge
// pause, one AddDelta writes what one per delta writes, pause fillers included. A channel whose
// track is not made yet, or cannot be written, is left to the callbacks, which make or report it.
MidiReader::QuickStep ChanSplitReader::ReadQuickEvents(int trackEnd)
{
    // A run lies in one window of the source, opened ReadWindowed, and each of its events takes at
    // least two bytes and fewer than kPauseCheckFrom ticks.
    static_assert(kWindowSize / 2 * kPauseCheckFrom < MidiWriter::kHugePause,
                  "one AddDelta of a run's ticks must write what one AddDelta per delta writes");
    if (!m_quickRuns)
        return ReadQuickEventsOf(*this, trackEnd);
    uint64_t now = m_now;
    QuickStep step = TakeQuickEvents(trackEnd, [&](const QuickEvent& e) {
        ChannelTrack* track = m_channelTracks[static_cast<size_t>(e.status & MidiBytes::kChannelMask)].get();
        // A common event's data bytes are below 0x80; masked, the writer's check of its first one folds away.
        const int data0 = static_cast<int>(e.data0 & ~static_cast<unsigned>(MidiBytes::kStatusBit));
        if (!track || !track->WriteChannelMessage(now + e.delta, e.status, data0, static_cast<int>(e.data1)))
            return false;
        now += e.delta;
        return true;
    });
    if (now != m_now) {
        m_output.AddDelta(static_cast<uint32_t>(now - m_now));
        m_now = now;
    }
    return step;
}
