// OwnBytesRun: the run, with what it knows of each status in a table.
#include "engine/OwnBytesRun.h"

#include "engine/MidiBytes.h"

namespace {

using namespace MidiBytes;

// What the run needs to know of a status, as bits that stand where the run uses them.
enum StatusBits : uint16_t {
    kRefused = kStatusBit,            // not a channel message of two data bytes: the run stops
    kNoteOnBit = kNoteOn - kNoteOff,  // a note-on, as in the status itself
    kNote = 0x001,                    // a note-on or a note-off
    kNotNote = 0x100,                 // above any status: a status with it set equals none
};

struct StatusTable {
    uint16_t bits[256];
};

constexpr StatusTable MakeStatusTable()
{
    StatusTable table{};
    for (int status = 0; status < 256; ++status) {
        int kind = status & kMessageMask;
        bool note = kind == kNoteOff || kind == kNoteOn;
        table.bits[status] = static_cast<uint16_t>((HasTwoDataBytes(status) ? 0 : kRefused) |
                                                   (kind == kNoteOn ? kNoteOnBit : 0) | (note ? kNote : kNotNote));
    }
    return table;
}

constexpr StatusTable kStatusTable = MakeStatusTable();

}  // namespace

// Each event's checks come to one branch, which the processor predicts, as the run goes on for nearly
// every event; the next event's place waits only for this one's status byte. The checks are a few bit
// operations on the bytes and the status's bits, and on two values carried over from the event before:
// its status if it was a note (a note status equal to it is left out), and its bits (a note-on or not).
OwnBytesRun TakeOwnBytes(const unsigned char* at, const unsigned char* stop, int running)
{
    const unsigned char* const start = at;
    uint32_t ticks = 0;
    unsigned last = static_cast<unsigned>(running) & 0xFF;
    unsigned lastBits = kStatusTable.bits[last];
    unsigned lastNote = last | (lastBits & kNotNote);
    while (at < stop) {
        const unsigned delta = at[0];
        const unsigned first = at[1];
        const size_t statusBytes = first >> 7;
        const unsigned status = statusBytes ? first : last;
        const unsigned data0 = at[1 + statusBytes];
        const unsigned data1 = at[2 + statusBytes];
        const unsigned bits = kStatusTable.bits[status];
        // The delta and the data bytes below the status bit, and a status the run takes.
        const bool bytesTaken = ((delta | data0 | data1 | bits) & kStatusBit) == 0;
        // A status byte exactly where the writer does not leave the status out.
        const bool statusAsWritten = (status == lastNote) != static_cast<bool>(statusBytes);
        // A silent note in the other form than the writer's: a note-on after a note-on, else a note-off.
        const bool formChanged = (bits & kNote) & (data1 == 0) & (((status ^ lastBits) & kNoteOnBit) != 0);
        if (!(bytesTaken & statusAsWritten & !formChanged & (data0 != kCcRpnMsb)))
            break;
        ticks += delta;
        last = status;
        lastNote = status | (bits & kNotNote);
        lastBits = bits;
        at += 3 + statusBytes;
    }
    // Every event taken is three bytes after its delta, or four with a status byte: the third byte
    // from the end tells which of the two the last one was, a status byte or a short delta.
    const unsigned char* lastEvent = at == start ? nullptr : at - 2 - (at[-3] >> 7);
    return {at, lastEvent, static_cast<int>(last), ticks};
}
