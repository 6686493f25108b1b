// MIDI files for the UI tests, built in code: small files of each format, a damaged one and a
// file that is no MIDI file at all.
#pragma once

#include "SmfBuilder.h"

#include <string>

namespace midi_files {

// One note on the given channel, then the end of the track.
inline Bytes NoteTrack(int channel, int note)
{
    unsigned char on = static_cast<unsigned char>(0x90 | channel);
    unsigned char off = static_cast<unsigned char>(0x80 | channel);
    return Concat({VarLen(0), {on, static_cast<unsigned char>(note), 0x64}, VarLen(96),
                   {off, static_cast<unsigned char>(note), 0x40}, EndOfTrack()});
}

inline Bytes TempoTrack()
{
    return Concat({VarLen(0), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, EndOfTrack()});
}

// Notes on two channels in one track.
inline void WriteFormat0(const std::string& path)
{
    Bytes events = Concat({VarLen(0), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, VarLen(0), {0x90, 60, 0x64},
                           VarLen(0), {0x91, 64, 0x64}, VarLen(96), {0x80, 60, 0x40}, VarLen(0),
                           {0x81, 64, 0x40}, EndOfTrack()});
    SmfBuilder().Header(0, -1, 96).Track(events).WriteTo(path);
}

// A tempo track and two note tracks.
inline void WriteFormat1(const std::string& path)
{
    SmfBuilder().Header(1, -1, 96).Track(TempoTrack()).Track(NoteTrack(0, 60)).Track(NoteTrack(1, 64)).WriteTo(path);
}

// songs songs, one track each.
inline void WriteFormat2(const std::string& path, int songs = 3)
{
    SmfBuilder builder;
    builder.Header(2, -1, 96);
    for (int song = 0; song < songs; ++song)
        builder.Track(NoteTrack(song % 16, 60 + song));
    builder.WriteTo(path);
}

// A valid header whose track is cut short: "error" once the whole file is read.
inline void WriteDamaged(const std::string& path)
{
    Bytes track = NoteTrack(0, 60);
    SmfBuilder().Header(0, -1, 96).Track(track, static_cast<int64_t>(track.size()) + 40).WriteTo(path);
}

inline void WriteText(const std::string& path)
{
    SmfBuilder::WriteFileBytes(path, Bytes{'n', 'o', 't', ' ', 'm', 'i', 'd', 'i', '\n'});
}

}  // namespace midi_files
