// ChannelTrack: a channel's track in a temporary file, joined into the output at the end.
#include "converters/chansplt/ChannelTrack.h"

#include "engine/MidiBytes.h"

namespace {
constexpr int kTrackOffset = MidiBytes::kHeaderChunkSize;  // the temporary file's track, after its header
}

ChannelTrack::ChannelTrack(int division, bool trackOpen, uint64_t beganAt)
    : file(std::tmpfile()), writer(nullptr, &writeFailed), addedUpTo(beganAt)
{
    if (!file || !writer.Open(nullptr, file.get(), MidiStream::WriteFile))
        return;
    writer.WriteHeader(1, 0, division);
    if (trackOpen)
        writer.BeginTrack();
}

// Each delta the source gave is below the writer's huge pause, so the ticks go in pieces below it
// too: the bytes come out as from one delta at a time, filler events included, with no warning.
MidiWriter* ChannelTrack::Writer(uint64_t now)
{
    if (!writer.File())
        return nullptr;
    constexpr uint64_t kLargestPiece = MidiWriter::kHugePause - 1;
    for (uint64_t rest = now - addedUpTo; rest > 0;) {
        uint64_t piece = rest < kLargestPiece ? rest : kLargestPiece;
        writer.AddDelta(static_cast<uint32_t>(piece));
        rest -= piece;
    }
    addedUpTo = now;
    return &writer;
}

bool ChannelTrack::JoinInto(MidiWriter& output, uint64_t now)
{
    if (!Writer(now))
        return false;
    writer.EndTrack();
    writer.Flush();
    if (writer.WriteFailed())
        return false;
    output.CopyTrackFromFile(file.get(), kTrackOffset, static_cast<unsigned>(writer.FileSize() - kTrackOffset));
    return true;
}
