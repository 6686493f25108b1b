// FileInfoReader: the reader subclass behind ReadFileInfo. One pass over the file fills an
// FileInfo (and a piano-roll grid when one is given); what it keeps per track and per channel
// is fixed in size, so memory does not grow with the file.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "app/model/FileInfo.h"
#include "app/model/MidiClock.h"
#include "app/model/UnfinishedWrite.h"
#include "engine/DirectCallbacks.h"
#include "engine/MidiBytes.h"

class PianoRollGrid;

class FileInfoReader final : public DirectCallbacks<FileInfoReader> {
public:
    FileInfoReader(const std::string& path, FileInfo& result, PianoRollGrid* roll);

    // Reads the file and completes the result: status, durations, further track chunks.
    void Inspect();

    // Only notes that the header is being read, for the offsets of its reports.
    bool ReadHeader() override;
    void Error(const char* message) override;
    void Warning(const char* message) override;

    void OnHeader(int format, int trackCount, int division) override;
    void OnTrackStart(int trackNumber, unsigned length, int channel) override;
    void OnTrackEnd(int trackNumber) override;
    void OnDeltaTime(unsigned delta) override
    {
        m_tick += delta;
        ++m_events;
    }

    void OnMetaInFile(int type, FILE* file, int offset, unsigned length) override;
    void OnTextEvent(int type, unsigned length, const char* name, const unsigned char* data) override;
    void OnTimeSignature(int numerator, int denominator, int clocksPerClick, int thirtySecondsPerQuarter) override;
    void OnTempo(unsigned microsecondsPerQuarter) override;
    void OnKeySignature(int sf, int mi) override;

    void OnProgramChange(int channel, int program) override;
    void OnController(int channel, int controller, int value) override;
    void OnNoteOn(int channel, int note, int) override
    {
        ChannelCounts& counts = m_counts[static_cast<size_t>(channel)];
        ++counts.messages;
        ++counts.notes;
        counts.lowNote = std::min(counts.lowNote, note);
        counts.highNote = std::max(counts.highNote, note);
        if (m_roll)
            StartNote(channel, note);
    }
    void OnNoteOff(int channel, int note, int) override
    {
        ++m_counts[static_cast<size_t>(channel)].messages;
        if (m_roll)
            EndNote(channel, note);
    }
    void OnPitchBend(int channel, int value) override;
    void OnPolyPressure(int channel, int note, int value) override;
    void OnChannelPressure(int channel, int value) override;

private:
    // Settings whose sharing between tracks matters to the exact merge: controllers, poly pressure
    // per note, then these three.
    static constexpr int kPolyPressureSettings = 128;
    static constexpr int kProgramSetting = 256;
    static constexpr int kChannelPressureSetting = 257;
    static constexpr int kPitchBendSetting = 258;
    static constexpr int kSettings = 259;
    struct SettingOwner {
        int track = 0;  // 0: not set yet
        int value = 0;
        bool conflicting = false;
    };

    // The counts of the current track per channel, kept here for the speed of the note callbacks
    // and handed to its TrackInfo when it ends.
    struct ChannelCounts {
        uint64_t messages = 0;
        uint64_t notes = 0;
        int lowNote = INT_MAX;
        int highNote = -1;
        std::vector<unsigned char> programs;
    };

    void Count(int channel) { ++m_counts[static_cast<size_t>(channel)].messages; }
    void Set(int channel, int setting, int value);
    // The clock that times the current track: its own in format 2, the first track's otherwise.
    bool TrackIsTimed() const;
    void AddToTempoMap(const TempoMapEntry& entry);
    void Sample(TextSamples& samples, const std::string& text);
    void OnText(int type, const std::string& text);
    void StartNote(int channel, int note);
    void EndNote(int channel, int note);
    void EndSoundingNotes();
    void FinishTrack();
    void Finish(bool read);
    void CountFurtherTracks();
    bool TrackTagAt(long long offset);
    // After a clean read: the error of a file whose writing never finished, if it shows the signs.
    void CheckFinished();
    // Where a report points; an error that ran into the end of the file points at that end.
    long long ReportOffset(bool error) const;

    FileInfo& m_result;
    PianoRollGrid* m_roll;
    TrackInfo* m_track = nullptr;
    TrackInfo m_headerPhase;  // takes the counts while no track is open
    std::array<ChannelCounts, MidiBytes::kChannels> m_counts;
    uint64_t m_events = 0;
    uint64_t m_tick = 0;
    uint64_t m_songOffset = 0;  // format 2 songs follow each other on the piano roll
    MidiClock m_fileClock;      // format 0 and 1: the first track's tempo times the file
    MidiClock m_songClock;      // format 2: each song's own
    bool m_inHeader = false;
    bool m_headerRead = false;
    int m_openError = 0;  // errno of a path that did not open as a file
    UnfinishedWrite m_unfinished;
    std::vector<SettingOwner> m_settings;  // 16 channels by kSettings, for format 1
    // Piano roll: the note start per channel and pitch while it sounds, and which ones sound.
    std::vector<uint64_t> m_noteStarts;
    std::vector<int> m_sounding;
};
