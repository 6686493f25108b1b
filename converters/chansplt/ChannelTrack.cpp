// ChannelTrack: a channel's track in a temporary file, joined into the output at the end.
#include "converters/chansplt/ChannelTrack.h"

#include "engine/MidiBytes.h"

namespace {
constexpr int kTrackOffset = MidiBytes::kHeaderChunkSize;  // the temporary file's track, after its header
}

ChannelTrack::ChannelTrack(int division, bool trackOpen, uint64_t beganAt, BackgroundCloser& closer)
    : m_file(std::tmpfile(), Closer{&closer}), m_writer(nullptr, &m_writeFailed), m_addedUpTo(beganAt)
{
    if (!m_file || !m_writer.Open(nullptr, m_file.get(), MidiStream::WriteFile))
        return;
    m_writer.WriteHeader(1, 0, division);
    if (trackOpen)
        m_writer.BeginTrack();
}

ChannelTrack::~ChannelTrack()
{
    // The appender must hand over its bytes before FileSize is read, so that the size counts them.
    // The deleter uses that size later, as m_file is destroyed after m_writer.
    EndAppend();
    m_file.get_deleter().size = static_cast<size_t>(m_writer.FileSize());
}

void ChannelTrack::AddTicksUpTo(uint64_t now)
{
    // With a rest of two largest pieces and 5 ticks, this adds two full pieces, then 5; a rest of
    // 0 adds no delta.
    for (uint64_t rest = now - m_addedUpTo; rest > 0;) {
        uint64_t piece = rest < kLargestPiece ? rest : kLargestPiece;
        m_writer.AddDelta(static_cast<uint32_t>(piece));
        rest -= piece;
    }
    m_addedUpTo = now;
}

bool ChannelTrack::WriteChannelMessageApart(uint64_t now, int status, int data0, int data1)
{
    if (!m_writer.File())
        return false;
    EndAppend();
    uint64_t ticks = now - m_addedUpTo;
    // A gap of exactly kLargestPiece also goes this way, and the message then follows with a delta
    // of 0.
    if (ticks >= kLargestPiece) {
        AddTicksUpTo(now);
        ticks = 0;
    }
    m_addedUpTo = now;
    m_writer.WriteChannelMessageAfter(static_cast<uint32_t>(ticks), status, data0, data1);
    // Opened again last, so that the next message can take the inline path.
    m_append = m_writer.BeginAppend();
    return true;
}

bool ChannelTrack::JoinInto(MidiWriter& output, uint64_t now)
{
    if (!Writer(now))
        return false;
    m_writer.EndTrack();
    // Flushed before the check, so that a failure on the last buffered bytes counts too.
    m_writer.Flush();
    if (m_writer.WriteFailed())
        return false;
    output.CopyTrackFromFile(m_file.get(), kTrackOffset, static_cast<unsigned>(m_writer.FileSize() - kTrackOffset));
    return true;
}
