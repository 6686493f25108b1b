// Test fixtures: a track of random events in every form a source may take, for comparing two ways of
// reading or writing the same file.
#pragma once

#include <cstdint>

#include "tests/support/Dice.h"
#include "tests/support/SmfBuilder.h"

// Events in every form a source may take for the same message: with and without running status,
// note-offs both ways, deltas with leading zero groups, and now and then a meta event, a sysex
// message or a pitch-bend-range sequence, so that runs end and start again.
inline Bytes MixedTrack(Dice& dice, int events)
{
    Bytes track;
    int status = -1;
    for (int i = 0; i < events; ++i) {
        int delta = dice.Roll(4) == 0 ? dice.Roll(1000) : dice.Roll(3);
        if (dice.Roll(40) == 0)
            track.insert(track.end(), {0x80, static_cast<unsigned char>(0x80 | dice.Roll(2)), 0x05});
        else
            track = Concat({track, VarLen(static_cast<uint32_t>(delta))});
        int kind = dice.Roll(100);
        if (kind < 2) {
            track.insert(track.end(), {0xFF, 0x01, 0x02, 'h', 'i'});
            status = -1;
            continue;
        }
        if (kind < 4) {
            track.insert(track.end(), {0xF0, 0x03, 0x7E, 0x01, 0xF7});
            status = -1;
            continue;
        }
        int channel = dice.Roll(4) == 0 ? dice.Roll(16) : 2 * dice.Roll(2) + 7;  // 7 and 9 most
        int next;
        Bytes data;
        if (kind < 8) {
            next = 0xB0 | channel;
            data = {101, 0,
                    0,   static_cast<unsigned char>(next),
                    100, 0,
                    0,   static_cast<unsigned char>(next),
                    6,   static_cast<unsigned char>(dice.Roll(24))};
        } else if (kind < 70) {
            next = (dice.Roll(3) == 0 ? 0x80 : 0x90) | channel;
            data = {static_cast<unsigned char>(dice.Roll(128)),
                    static_cast<unsigned char>(dice.Roll(3) == 0 ? 0 : dice.Roll(128))};
        } else if (kind < 88) {
            next = 0xB0 | channel;
            data = {static_cast<unsigned char>(dice.Roll(128)), static_cast<unsigned char>(dice.Roll(128))};
        } else if (kind < 96) {
            next = 0xE0 | channel;
            data = {static_cast<unsigned char>(dice.Roll(128)), static_cast<unsigned char>(dice.Roll(128))};
        } else {
            next = (dice.Roll(2) == 0 ? 0xC0 : 0xD0) | channel;
            data = {static_cast<unsigned char>(dice.Roll(128))};
        }
        // Running status where the source may use it, about half the time.
        if (next != status || dice.Roll(2) == 0)
            track.push_back(static_cast<unsigned char>(next));
        status = next;
        track.insert(track.end(), data.begin(), data.end());
    }
    return Concat({track, EndOfTrack()});
}
