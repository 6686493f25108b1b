// Reader tests: reads SMF bytes written to a temporary file with a RecordingReader and returns
// what it reported.
#pragma once

#include <string>
#include <vector>

#include "engine/DirectCallbacks.h"
#include "tests/engine/RecordingReader.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

struct ReadResult {
    bool ok = false;
    std::vector<std::string> log;       // every line
    std::vector<std::string> timeline;  // "time text" without deltas and progress
};

// The framing lines, left out when only a track's events matter.
inline std::vector<std::string> FramingLines()
{
    return {"Header", "TrackStart", "TrackEnd", "Delta", "Progress", "EndOfTrack", "FileEnd"};
}

// RecordingReader with its track loop calling the callbacks directly.
class DirectRecordingReader final : public DirectCallbacks<DirectRecordingReader, RecordingReader> {
public:
    using DirectCallbacks::DirectCallbacks;
};

// ReadFile over the bytes; skipped: the first words of lines to leave out of log. Each file is also
// read with direct callbacks, which must report the very same.
inline ReadResult ReadSmf(const Bytes& file, unsigned flags = 0, const std::vector<std::string>& skipped = {},
                          int mode = MidiStream::ReadWindowed)
{
    TempDir dir;
    std::string path = dir.File("in.mid");
    SmfBuilder::WriteFileBytes(path, file);
    RecordingReader reader(path.c_str(), nullptr, flags, mode);
    ReadResult result;
    result.ok = reader.ReadFile();
    result.log = reader.Texts(skipped);
    result.timeline = reader.Timeline();
    DirectRecordingReader direct(path.c_str(), nullptr, flags, mode);
    EXPECT_EQ(direct.ReadFile(), result.ok);
    EXPECT_EQ(direct.Texts(), reader.Texts()) << "direct callbacks report otherwise";
    return result;
}

// A format 0 file of one track holding events and an end of track.
inline Bytes OneTrack(const Bytes& events, int division = 96)
{
    return SmfBuilder().Header(0, 1, division).Track(Concat({events, EndOfTrack()})).Build();
}

// The event lines (and messages) the events of one track produce.
inline std::vector<std::string> TrackEvents(const Bytes& events, unsigned flags = 0)
{
    return ReadSmf(OneTrack(events), flags, FramingLines()).log;
}
