// OwnBytesRun: the events of a track, from a point on, that the writer would write again exactly as
// they stand, when its running status is on, its last status is the source's running status and no
// delta is pending. That is so for nearly every event of a file this engine wrote, so BlockCopier
// looks for these runs first and copies them as they are; it works out the writer's choices event
// by event only where a run stops.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/MidiBytes.h"

struct OwnBytesRun {
    const unsigned char* end;        // after the last event taken; where the run started when none was
    const unsigned char* lastEvent;  // the last event taken, after its delta (null when none was)
    int status;                      // the running status after the run
    uint32_t ticks;                  // the sum of the deltas taken
};

// What the run reads of an event: a delta, a status and two data bytes.
inline constexpr size_t kOwnEventBytes = 4;

// The run from at: events with a one-byte delta and a channel message of two sound data bytes, whose
// status byte stands where the writer puts one (a note status equal to the last one is left out,
// every other is written) and whose silent notes have the form the writer gives them (a note-on
// after a note-on, else a note-off). It takes events that start below stop, each of which must have
// kOwnEventBytes readable; running is the channel status the source runs on. It also stops at any
// message whose first data byte is an RPN MSB's controller number, in case it is one, after which
// the reader may read on for a pitch-bend range. Each event's checks come to one branch, which the
// processor predicts, as the run goes on for nearly every event; the next event's place waits only
// for this one's status byte. The rare one-byte messages end the run: their shorter length would
// make every event's place wait for its status as well. Not inlined: the run then has every register
// to itself.
[[gnu::noinline]] inline OwnBytesRun TakeOwnBytes(const unsigned char* at, const unsigned char* stop, int running)
{
    using namespace MidiBytes;
    constexpr unsigned kFirstAfterNotes = kPolyPressure;
    // The kinds of message (the status's top four bits) that have two data bytes.
    constexpr unsigned kTwoDataByteKinds = 1u << (kNoteOff >> 4) | 1u << (kNoteOn >> 4) | 1u << (kPolyPressure >> 4) |
                                           1u << (kController >> 4) | 1u << (kPitchBend >> 4);
    const unsigned char* lastEvent = nullptr;
    uint32_t ticks = 0;
    unsigned last = static_cast<unsigned>(running);
    bool afterNoteOn = (last & kMessageMask) == kNoteOn;
    while (at < stop) {
        const unsigned delta = at[0];
        const unsigned first = at[1];
        const size_t statusBytes = first >> 7;
        const unsigned status = static_cast<unsigned>(EventStatus(static_cast<int>(first), static_cast<int>(last)));
        const unsigned data0 = at[1 + statusBytes];
        const unsigned data1 = at[2 + statusBytes];
        const bool note = status < kFirstAfterNotes;
        const bool noteOn = (status & kMessageMask) == kNoteOn;
        // The writer leaves the status out for a note whose status is the last one, else writes it.
        const bool statusAsWritten = statusBytes != static_cast<size_t>(note & (status == last));
        // A silent note keeps its form if it is a note-on after a note-on, or a note-off after anything else.
        const bool formKept = !(note & (data1 == 0)) | (noteOn == afterNoteOn);
        const bool dataBytes = ((delta | data0 | data1) & kStatusBit) == 0;  // a short delta too
        const bool twoDataBytes = (kTwoDataByteKinds >> (status >> 4)) & 1;
        const bool own = dataBytes & twoDataBytes & statusAsWritten & formKept & (data0 != kCcRpnMsb);
        if (!own)
            break;
        ticks += delta;
        lastEvent = at + 1;
        last = status;
        afterNoteOn = noteOn;
        at += 3 + statusBytes;
    }
    return {at, lastEvent, static_cast<int>(last), ticks};
}
