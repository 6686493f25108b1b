// ChannelTrack: one channel's output track while chansplt reads its source once. A writer of its own
// puts the track into an anonymous temporary file (removed when closed); once the source is read, the
// track chunk is copied into the output in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "converters/chansplt/BackgroundCloser.h"
#include "engine/MidiWriter.h"

class ChannelTrack {
public:
    // A track made when its channel's first message comes: a header for the writer's sake, and the
    // track begun at beganAt when the source's track is open. Writer() is null when no temporary file
    // can be made. The temporary file goes to closer when the track is destroyed.
    ChannelTrack(int division, bool trackOpen, uint64_t beganAt, BackgroundCloser& closer);
    // The writer gets what the appender holds before it finishes the file.
    ~ChannelTrack();

    // The writer, given what the appender holds, with every tick up to now added, as the deltas
    // before an event of this channel.
    MidiWriter* Writer(uint64_t now)
    {
        if (!m_writer.File())
            return nullptr;
        EndAppend();
        if (now - m_addedUpTo < kLargestPiece) {
            m_writer.AddDelta(static_cast<uint32_t>(now - m_addedUpTo));
            m_addedUpTo = now;
        } else {
            AddTicksUpTo(now);
        }
        return &m_writer;
    }
    // The channel message at now, as Writer(now) and WriteChannelMessage write it; false, with
    // nothing written, when the track has no file. Appended to the writer's window straight while the
    // ticks since the last message fit in one piece and there is room: the quick runs give most
    // messages one check of room. The first message, one after a callback, and one that finds the
    // window full take the general way, which opens the appender again.
    [[gnu::always_inline]] bool WriteChannelMessage(uint64_t now, int status, int data0, int data1)
    {
        uint64_t ticks = now - m_addedUpTo;
        if ((ticks < kLargestPiece) & m_append.HasRoom()) {
            m_append.Put(static_cast<uint32_t>(ticks), status, data0, data1);
            m_addedUpTo = now;
            return true;
        }
        return WriteChannelMessageApart(now, status, data0, data1);
    }
    // Ends the track at now and appends its chunk to output; false when its bytes could not be
    // written or read back.
    bool JoinInto(MidiWriter& output, uint64_t now);

private:
    // Each delta the source gave is below the writer's huge pause, so the ticks go in pieces below it
    // too: the bytes come out as from one delta at a time, filler events included, with no warning.
    static constexpr uint64_t kLargestPiece = MidiWriter::kHugePause - 1;
    void AddTicksUpTo(uint64_t now);
    // Out of line, so that the quick runs keep their registers.
    bool WriteChannelMessageApart(uint64_t now, int status, int data0, int data1);
    // Gives the writer what the appender put in, before anything else writes through it.
    void EndAppend()
    {
        m_writer.EndAppend(m_append);
        m_append = MidiWriter::Appender();
    }

    struct Closer {
        BackgroundCloser* closer;
        size_t size = 0;  // the file's, as the track is destroyed
        void operator()(FILE* file) const { closer->Close(file, size); }
    };
    std::unique_ptr<FILE, Closer> m_file;  // declared first: closed after the writer has finished
    bool m_writeFailed = false;
    MidiWriter m_writer;
    uint64_t m_addedUpTo;           // the time of the ticks added so far
    MidiWriter::Appender m_append;  // closed until the first message, and whenever the writer is used
};
