// Round-trip fixtures: every event of every track with its absolute time, read through the engine's
// reader with all events undecoded, so that files can be compared event by event.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/MidiReader.h"
#include "tests/support/SmfBuilder.h"

struct TimedEvent {
    uint64_t time;
    Bytes bytes;  // status, then the data; a note-on of velocity 0 is spelt as the note-off it is
    bool operator==(const TimedEvent& other) const { return time == other.time && bytes == other.bytes; }
    bool IsChannelEvent() const { return bytes[0] >= 0x80 && bytes[0] < 0xF0; }
};

inline std::ostream& operator<<(std::ostream& out, const TimedEvent& event)
{
    out << event.time << ":";
    for (unsigned char byte : event.bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        out << hex;
    }
    return out;
}

struct TrackTimeline {
    std::vector<TimedEvent> events;  // end-of-track excluded
    uint64_t end = 0;                // time of the end-of-track
};

class TimelineReader : public MidiReader {
public:
    explicit TimelineReader(const std::string& path) : MidiReader(path.c_str(), nullptr, ReadWindowed)
    {
        flags = RawNotes | RawPolyPressure | RawControllers | RawProgramChange | RawChannelPressure | RawPitchBend |
                RawSystem | GenericSysex;
    }

    std::vector<TrackTimeline> tracks;

    void OnTrackStart(int, unsigned, int) override
    {
        tracks.emplace_back();
        m_time = 0;
    }
    void OnDeltaTime(unsigned delta) override { m_time += delta; }
    void OnRawEvent(int status, unsigned length, const unsigned char* data) override
    {
        Bytes bytes{static_cast<unsigned char>(status)};
        if (length != 0)
            bytes.insert(bytes.end(), data, data + length);
        Record(bytes);
    }
    void OnLongEventInFile(int status, FILE* file, int offset, unsigned length) override
    {
        Bytes bytes(1 + length, static_cast<unsigned char>(status));
        if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(bytes.data() + 1, 1, length, file) != length)
            bytes.resize(1);
        Record(bytes);
    }

private:
    void Record(Bytes bytes)
    {
        if (bytes == Bytes{0xFF, 0x2F, 0x00}) {
            tracks.back().end = m_time;
            return;
        }
        if ((bytes[0] & 0xF0) == 0x90 && bytes.size() == 3 && bytes[2] == 0)
            bytes[0] = static_cast<unsigned char>(0x80 | (bytes[0] & 0x0F));
        tracks.back().events.push_back({m_time, bytes});
    }

    uint64_t m_time = 0;
};

// The tracks of the file at path; none when it cannot be read to its end.
inline std::vector<TrackTimeline> ReadTimelines(const std::string& path)
{
    TimelineReader reader(path);
    if (!reader.File() || !reader.ReadFile())
        return {};
    return reader.tracks;
}
