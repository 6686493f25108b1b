// Small Standard MIDI Files of each format, built in code, for the tests of the model, the command
// line and the front end: files of each format, damaged ones and one that is no MIDI file at all.
#pragma once

#include <string>

#include "tests/support/SmfBuilder.h"

namespace fixtures {

constexpr int kDivision = 96;

inline Bytes TempoEvent()
{
    return {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
}

// A note on channel, a quarter note long, starting after delta ticks.
inline Bytes Note(int channel, int key, uint32_t delta = 0)
{
    const auto on = static_cast<unsigned char>(0x90 | channel);
    const auto off = static_cast<unsigned char>(0x80 | channel);
    const auto note = static_cast<unsigned char>(key);
    return Concat({VarLen(delta), {on, note, 0x40}, VarLen(kDivision), {off, note, 0x40}});
}

// One track playing on channels 0 and 1.
inline SmfBuilder Format0()
{
    SmfBuilder smf;
    smf.Header(0, -1, kDivision).Track(Concat({TempoEvent(), Note(0, 60), Note(1, 64), EndOfTrack()}));
    return smf;
}

// A tempo track and one track per channel.
inline SmfBuilder Format1()
{
    SmfBuilder smf;
    smf.Header(1, -1, kDivision)
        .Track(Concat({TempoEvent(), EndOfTrack()}))
        .Track(Concat({Note(0, 60), EndOfTrack()}))
        .Track(Concat({Note(1, 64, 10), EndOfTrack()}));
    return smf;
}

// songs independent songs, one per track.
inline SmfBuilder Format2(int songs)
{
    SmfBuilder smf;
    smf.Header(2, -1, kDivision);
    for (int song = 0; song < songs; ++song)
        smf.Track(Concat({Note(song % 16, 60 + song), EndOfTrack()}));
    return smf;
}

// A format 1 file whose last track ends before its declared length.
inline Bytes CutShortFormat1()
{
    Bytes whole = Format1().Build();
    whole.resize(whole.size() - 3);
    return whole;
}

// A format 0 file whose one track is declared 40 bytes longer than it is: the end of the file
// comes where the next event's delta should.
inline Bytes CutShortFormat0()
{
    const Bytes track = Concat({Note(0, 60), EndOfTrack()});
    return SmfBuilder().Header(0, -1, kDivision).Track(track, static_cast<int64_t>(track.size()) + 40).Build();
}

inline Bytes NotMidi()
{
    return {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i', '\n'};
}

}  // namespace fixtures
