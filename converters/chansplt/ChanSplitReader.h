// ChanSplitReader: chansplt's one read of a format 0 file. The meta, system exclusive and system
// messages go into the tempo track as they come; each channel's messages into a track of its own,
// kept aside until the source is read and then joined into the output in channel order. Every track
// gets every delta, so all output tracks keep the source's timing. The common channel messages are
// written in quick runs straight into their tracks; the callbacks take the rest.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

#include "converters/chansplt/ChannelTrack.h"
#include "converters/common/BufferedSource.h"
#include "converters/common/ConverterProgress.h"
#include "engine/MidiBytes.h"
#include "engine/MidiReader.h"
#include "engine/MidiWriter.h"

// The source is a base ahead of the reader, so that it is opened before the reader and closed after it.
class ChanSplitReader final : private BufferedSource, public MidiReader {
public:
    static constexpr int kChannels = MidiBytes::kChannels;

    // Opens path itself; the tempo track goes into output, which the channel tracks are joined into.
    // Without quickRuns every event goes through the callbacks (the tests compare the two ways).
    ChanSplitReader(const char* path, MidiWriter& output, bool quickRuns = true);

    std::bitset<kChannels> usedChannels;
    bool errorReported = false;  // the conversion stops after the read

    // Appends channel's track to the output; false when it could not be written.
    bool JoinChannelTrack(int channel);

    void Error(const char* message) override;
    void OnHeader(int format, int trackCount, int division) override;
    void OnTrackStart(int number, uint32_t length, int trackChannel) override;
    void OnTrackEnd(int number) override;
    void OnDeltaTime(uint32_t ticks) override;
    void OnMetaInFile(int type, FILE* file, int offset, uint32_t length) override;
    void OnMetaEvent(int type, uint32_t length, const unsigned char* data) override;
    void OnProgramChange(int ch, int program) override;
    void OnController(int ch, int controller, int value) override;
    void OnNoteOn(int ch, int note, int velocity) override;
    void OnNoteOff(int ch, int note, int velocity) override;
    void OnPitchBend(int ch, int value) override;
    void OnPolyPressure(int ch, int note, int value) override;
    void OnChannelPressure(int ch, int value) override;
    void OnSongPosition(int value) override;
    void OnSongSelect(int song) override;
    void OnTuneRequest() override;
    void OnClock() override;
    void OnProgress(int percent) override { ReportConverterProgress(percent); }
    void OnStart() override;
    void OnContinue() override;
    void OnStop() override;
    void OnActiveSensing() override;
    void OnSysexInFile(FILE* file, int offset, uint32_t length) override;
    void OnSysex(uint32_t length, const unsigned char* data) override;

private:
    QuickStep ReadQuickEvents(int trackEnd) override;
    // Channel ch's track writer, up to the present time; made on the channel's first message. Null
    // when it cannot be made (reported; the read stops).
    MidiWriter* Channel(int ch);
    // Makes channel ch's track; its writer, or null.
    MidiWriter* FirstMessageOf(int ch);
    // step (beginning or ending the track) on every channel track made so far, up to the present time.
    void StepChannelTracks(void (MidiWriter::*step)());

    MidiWriter& m_output;
    BackgroundCloser m_closer;  // declared before the tracks, which hand it their files
    std::array<std::unique_ptr<ChannelTrack>, kChannels> m_channelTracks;
    int m_outputDivision = 0;
    bool m_trackOpen = false;
    uint64_t m_now = 0;         // ticks since the source's first track began
    uint64_t m_trackBegan = 0;  // the time the output tracks were begun
    bool m_quickRuns;
};
