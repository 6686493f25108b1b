// FileInfo: what one file holds, as one streaming read finds it: header, tracks, channels and
// programs, the tempo map, texts, durations, the reader's reports and what a conversion would write.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How far the full read got: the format probe's three verdicts.
enum class FileInfoStatus { Ok, Damaged, NotMidi };

// A warning or the error that ended the read; offset: the file byte where it was found (the event's
// first byte inside a track, the end of the file for an error that ran into it), absent when the
// file could not be opened at all.
struct ReaderReport {
    std::string message;
    std::optional<long long> offset;
};

// One channel as one track uses it (channel 0 to 15; shown 1 to 16).
struct ChannelUse {
    int channel = 0;
    uint64_t messages = 0;
    uint64_t notes = 0;  // note-ons of velocity above 0
    int lowNote = -1;    // -1 while no note sounded
    int highNote = -1;
    std::vector<unsigned char> programs;  // in the order first set, each once
};

// A duration counted in whole bars and beats of the time signatures met.
struct BarsBeats {
    uint64_t bars = 0;
    uint64_t beats = 0;
};

struct TrackInfo {
    int number = 0;                   // 1 for the first chunk
    long long offset = 0;             // of the "MTrk" tag
    unsigned length = 0;              // the chunk length it declares
    bool complete = false;            // read to its end
    std::optional<std::string> name;  // the first track name event's bytes, cut at kTextBytes
    uint64_t events = 0;              // every event, meta, sysex and the end of track included
    uint64_t notes = 0;
    uint64_t endTicks = 0;             // the absolute tick of its last event
    std::vector<ChannelUse> channels;  // by channel number, only those carrying channel messages
    // Format 2 only: the song's own clock.
    std::optional<double> seconds;
    std::optional<BarsBeats> bars;
};

// One entry of the tempo map: a tempo or a time signature at its tick.
struct TempoMapEntry {
    enum Kind { Tempo, TimeSignature } kind = Tempo;
    int track = 0;
    uint64_t tick = 0;
    std::optional<double> seconds;  // when the entry lies on the clock that times the file
    unsigned tempo = 0;             // microseconds per quarter note
    int numerator = 0;
    int denominator = 0;
};

// The texts of one kind: how many, and the first ones (each cut at kTextBytes).
struct TextSamples {
    uint64_t count = 0;
    std::vector<std::string> first;
};

// Two tracks setting one parameter of a shared channel to different values: the case where the
// exact merge re-sends a track's settings before its notes.
struct ChannelConflict {
    int channel = 0;
    int firstTrack = 0;
    int secondTrack = 0;
    std::string setting;  // "controller 7", "program", "pitch bend", ...
};

struct FileInfo {
    static constexpr size_t kTextBytes = 512;      // a kept text is cut here
    static constexpr size_t kTextsKept = 8;        // per kind
    static constexpr size_t kTempoMapKept = 1000;  // entries of the tempo map
    static constexpr size_t kWarningsKept = 100;
    static constexpr size_t kConflictsKept = 16;

    FileInfoStatus status = FileInfoStatus::NotMidi;
    long long fileSize = 0;

    // Header; absent without a valid one.
    std::optional<int> format;
    std::optional<int> division;  // the header's 16-bit value
    int declaredTracks = 0;
    long long headerOffset = 0;  // bytes before "MThd" (a RIFF wrapper, say)
    std::string leadingTag;      // the first four bytes of such data when they are printable

    std::vector<TrackInfo> tracks;  // every track chunk the read started
    int tracksFound = 0;            // the track chunks in the file: those read, and after a full read any further ones

    uint64_t notes = 0;
    uint64_t durationTicks = 0;
    std::optional<double> durationSeconds;  // null for an SMPTE or a zero division
    std::optional<BarsBeats> durationBars;

    std::vector<TempoMapEntry> tempoMap;
    uint64_t tempoMapCount = 0;

    TextSamples copyrights, markers, lyrics, texts, instruments, cuePoints, otherTexts, keySignatures;

    std::vector<ReaderReport> warnings;  // the first kWarningsKept
    uint64_t warningCount = 0;
    std::optional<ReaderReport> error;

    // What a conversion would write. Format 0: the channels (0 to 15) that chansplt gives a track
    // each, after its tempo track. Format 1: the shared channels set differently by two tracks.
    std::bitset<16> usedChannels;
    std::vector<ChannelConflict> conflicts;  // the first kConflictsKept
    uint64_t conflictCount = 0;

    bool IsSmpte() const { return division && (*division & 0x8000) != 0; }
    // SMPTE division: frames per second (24, 25, 29 for 29.97 drop frame, 30) and ticks per frame.
    int SmpteFrames() const { return division ? -static_cast<signed char>(*division >> 8) : 0; }
    int TicksPerFrame() const { return division ? (*division & 0xFF) : 0; }
};

// The kinds of text an inspection samples, in the order reports list them: the label of the
// readable report, the JSON member, and whether the samples are a file's bytes (shown quoted).
struct TextKind {
    const char* label;
    const char* key;
    TextSamples FileInfo::*samples;
    bool quoted;
};
const std::vector<TextKind>& TextKinds();
