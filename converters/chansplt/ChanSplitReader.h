// ChanSplitReader: one pass of chansplt over a format 0 file. The tempo pass writes the meta, system
// exclusive and system messages and notes the channels in use; a channel pass writes one channel's
// messages. Every pass adds every delta, so all output tracks keep the source's timing.
#pragma once

#include <bitset>

#include "MidiReader.h"
#include "MidiWriter.h"
#include "common/ConverterProgress.h"

class ChanSplitReader : public MidiReader {
public:
    static constexpr int kTempoPass = -1;

    // Opens path itself; channel is 0 to 15, or kTempoPass.
    ChanSplitReader(const char* path, int channel);

    int channel;
    std::bitset<16> usedChannels;  // filled by the tempo pass
    MidiWriter* writer = nullptr;  // borrowed; set before ReadFile
    bool errorReported = false;    // the conversion stops after this pass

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
    bool IsTempoPass() const { return channel == kTempoPass; }
    // True when this pass writes a message of ch; the tempo pass records ch as used instead.
    bool Writes(int ch);
};
