// Splits Standard MIDI File bytes into the header fields and the track bodies, so tests can
// compare each track of an output with the bytes it should hold.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/SmfBuilder.h"

struct SmfChunks {
    bool wellFormed = false;  // a header chunk, then exactly the counted track chunks filling the file
    int format = -1;
    int trackCount = -1;
    int division = -1;
    Bytes headerExtra;  // header bytes after the division
    std::vector<Bytes> tracks;
};

inline uint32_t BigEndianAt(const Bytes& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

inline SmfChunks SplitChunks(const Bytes& bytes)
{
    SmfChunks smf;
    if (bytes.size() < 14 || Bytes(bytes.begin(), bytes.begin() + 4) != Bytes{'M', 'T', 'h', 'd'})
        return smf;
    uint32_t headerLength = BigEndianAt(bytes, 4, 4);
    if (headerLength < 6 || bytes.size() < 8 + headerLength)
        return smf;
    smf.format = static_cast<int>(BigEndianAt(bytes, 8, 2));
    smf.trackCount = static_cast<int>(BigEndianAt(bytes, 10, 2));
    smf.division = static_cast<int>(BigEndianAt(bytes, 12, 2));
    smf.headerExtra.assign(bytes.begin() + 14, bytes.begin() + 8 + headerLength);
    size_t at = 8 + headerLength;
    while (at + 8 <= bytes.size() && Bytes(bytes.begin() + at, bytes.begin() + at + 4) == Bytes{'M', 'T', 'r', 'k'}) {
        size_t length = BigEndianAt(bytes, at + 4, 4);
        if (at + 8 + length > bytes.size())
            return smf;
        smf.tracks.emplace_back(bytes.begin() + at + 8, bytes.begin() + at + 8 + length);
        at += 8 + length;
    }
    // Every track ends with its end-of-track event.
    bool tracksEnded = true;
    for (const Bytes& track : smf.tracks)
        tracksEnded =
            tracksEnded && track.size() >= 4 && Bytes(track.end() - 3, track.end()) == Bytes{0xFF, 0x2F, 0x00};
    smf.wellFormed = at == bytes.size() && tracksEnded && smf.tracks.size() == static_cast<size_t>(smf.trackCount);
    return smf;
}

inline SmfChunks ReadChunks(const std::string& path)
{
    return SplitChunks(SmfBuilder::ReadFileBytes(path));
}

// The format 2 file of these songs' track bodies, at 96 ticks a quarter note.
inline Bytes FormatTwo(const std::vector<Bytes>& songs)
{
    SmfBuilder smf;
    smf.Header(2, -1, 96);
    for (const Bytes& song : songs)
        smf.Track(song);
    return smf.Build();
}
