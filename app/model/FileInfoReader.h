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

// The notes' callbacks are FileInfoPass's, below.
class FileInfoReader : public MidiReader {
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

    void OnProgramChange(int channel, int program) override
    {
        ChannelCounts& counts = m_counts[static_cast<size_t>(channel)];
        ++counts.messages;
        uint64_t bit = uint64_t{1} << (program & 63);
        uint64_t& set = counts.programsSet[static_cast<size_t>(program >> 6 & 1)];
        if (!(set & bit)) {
            set |= bit;
            counts.programs[counts.programCount++] = static_cast<uint16_t>(program);
        }
        Set(channel, kProgramSetting, program);
    }
    void OnController(int channel, int controller, int value) override
    {
        Count(channel);
        Set(channel, controller, value);
    }
    void OnPitchBend(int channel, int value) override
    {
        Count(channel);
        Set(channel, kPitchBendSetting, value);
    }
    void OnPolyPressure(int channel, int note, int value) override
    {
        Count(channel);
        Set(channel, kPolyPressureSettings + (note & 0x7F), value);
    }
    void OnChannelPressure(int channel, int value) override
    {
        Count(channel);
        Set(channel, kChannelPressureSetting, value);
    }

protected:
    void CountNote(int channel, int note)
    {
        ChannelCounts& counts = m_counts[static_cast<size_t>(channel)];
        ++counts.messages;
        ++counts.notes;
        counts.lowNote = std::min(counts.lowNote, static_cast<int16_t>(note));
        counts.highNote = std::max(counts.highNote, static_cast<int16_t>(note));
    }
    void Count(int channel) { ++m_counts[static_cast<size_t>(channel)].messages; }
    void StartNote(int channel, int note);
    void EndNote(int channel, int note);

private:
    // Settings whose sharing between tracks matters to the exact merge: controllers, poly pressure
    // per note, then these three.
    static constexpr int kPolyPressureSettings = 128;
    static constexpr int kProgramSetting = 256;
    static constexpr int kChannelPressureSetting = 257;
    static constexpr int kPitchBendSetting = 258;
    static constexpr int kSettings = 259;
    // What the channel callbacks store is of 16 or 64 bits, never int, bool or a byte, which the
    // compiler takes for possible stores into the reader's own state: then it keeps that state in
    // registers through a quick run. (Track numbers fit 16 bits, as the header's count does; values
    // are at most 14 bits.)
    struct SettingOwner {
        uint16_t track = 0;  // 0: not set yet
        int16_t value = 0;
        uint16_t conflicting = 0;
    };
    // A conflict among the first kConflictsKept, named when the read ends, so that Set calls nothing.
    struct KeptConflict {
        uint16_t channel = 0;
        uint16_t firstTrack = 0;
        uint16_t secondTrack = 0;
        uint16_t setting = 0;
    };

    // The counts of the current track per channel, kept here for the speed of the note callbacks
    // and handed to its TrackInfo when it ends.
    struct ChannelCounts {
        uint64_t messages = 0;
        uint64_t notes = 0;
        int16_t lowNote = INT16_MAX;
        int16_t highNote = -1;
        // The programs in the order first set, each once.
        std::array<uint64_t, 2> programsSet{};
        uint16_t programCount = 0;
        std::array<uint16_t, 128> programs{};
    };

    // Format 1: a setting of a channel that another track last set to another value.
    void Set(int channel, int setting, int value)
    {
        if (m_settings.empty())
            return;
        SettingOwner& owner = m_settings[static_cast<size_t>(channel) * kSettings + static_cast<size_t>(setting)];
        const auto track = static_cast<uint16_t>(m_trackNumber);
        const auto settingValue = static_cast<int16_t>(value);
        if (owner.track != 0 && owner.track != track && owner.value != settingValue && !owner.conflicting) {
            owner.conflicting = 1;
            if (m_result.conflictCount < FileInfo::kConflictsKept)
                m_keptConflicts[m_result.conflictCount] =
                    KeptConflict{static_cast<uint16_t>(channel), owner.track, track, static_cast<uint16_t>(setting)};
            ++m_result.conflictCount;
        }
        owner.track = track;
        owner.value = settingValue;
    }
    void NameConflicts();
    // The clock that times the current track: its own in format 2, the first track's otherwise.
    bool TrackIsTimed() const;
    void AddToTempoMap(const TempoMapEntry& entry);
    void Sample(TextSamples& samples, const std::string& text);
    void OnText(int type, const std::string& text);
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
    int m_trackNumber = 0;                 // of the open track, 0 before the first
    std::array<KeptConflict, FileInfo::kConflictsKept> m_keptConflicts;
    // Piano roll: the note start per channel and pitch while it sounds, and which ones sound.
    std::vector<uint64_t> m_noteStarts;
    std::vector<int> m_sounding;
};

// The final reader of one inspection, with the piano roll or without: without it, the quick runs
// see callbacks that call nothing, and keep the reader's state in registers.
template <bool kWithRoll> class FileInfoPass final : public DirectCallbacks<FileInfoPass<kWithRoll>, FileInfoReader> {
public:
    using DirectCallbacks<FileInfoPass<kWithRoll>, FileInfoReader>::DirectCallbacks;

    void OnNoteOn(int channel, int note, int) override
    {
        this->CountNote(channel, note);
        if constexpr (kWithRoll)
            this->StartNote(channel, note);
    }
    void OnNoteOff(int channel, int note, int) override
    {
        this->Count(channel);
        if constexpr (kWithRoll)
            this->EndNote(channel, note);
    }
};

extern template class FileInfoPass<false>;
extern template class FileInfoPass<true>;
