// OwnBytesRun: the events of a track, from a point on, that the writer would write again exactly as
// they stand, when its running status is on, its last status is the source's running status and no
// delta is pending. That is so for nearly every event of a file this engine wrote, so BlockCopier
// looks for these runs first and copies them as they are; it works out the writer's choices event
// by event only where a run stops.
#pragma once

#include <cstddef>
#include <cstdint>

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
// the reader may read on for a pitch-bend range. The rare one-byte messages end the run as well.
OwnBytesRun TakeOwnBytes(const unsigned char* at, const unsigned char* stop, int running);
