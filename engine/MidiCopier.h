// MidiCopier: a reader whose callbacks write every event they receive through a borrowed writer, so
// that reading a file copies it. Subclasses override the callbacks they want to change.
#pragma once

#include "engine/MidiBytes.h"
#include "engine/MidiReader.h"
#include "engine/MidiWriter.h"

class MidiCopier : public MidiReader {
public:
    static constexpr int kChannels = MidiBytes::kChannels;

    // Opens path (or the supplied handle) for windowed reading; no writer is attached yet.
    MidiCopier(const char* path, FILE* file);

    // Detaches the writer, then opens as the reader does.
    bool Open(const char* path, FILE* file, int mode) override;
    // The writer is borrowed: it must outlive the reading, and the copier never destroys it.
    void SetWriter(MidiWriter* writer) { this->writer = writer; }

    // The header is written with 0 tracks (the writer counts them) and keeps extra header bytes.
    void OnHeader(int format, int trackCount, int division) override;
    void OnTrackStart(int trackNumber, unsigned length, int channel) override;
    // The writer ends the track with its own end-of-track event, carrying the pending delta.
    void OnTrackEnd(int trackNumber) override;
    // Deltas of events that are not written go to the next event written.
    void OnDeltaTime(unsigned delta) override
    {
        if (writer)
            writer->AddDelta(delta);
    }
    void OnLongEventInFile(int status, FILE* file, int offset, unsigned length) override;
    void OnRawEvent(int status, unsigned length, const unsigned char* data) override;
    void OnMetaInFile(int type, FILE* file, int offset, unsigned length) override;
    void OnMetaEvent(int type, unsigned length, const unsigned char* data) override;
    void OnTextEvent(int type, unsigned length, const char* name, const unsigned char* data) override;
    void OnChannelPrefix(int channel) override;
    void OnPortPrefix(int port) override;
    void OnSequenceNumber(int number) override;
    void OnSmpteOffset(int rate, int hours, int minutes, int seconds, int frames, int subframes) override;
    void OnTimeSignature(int numerator, int denominator, int clocksPerClick, int thirtySecondsPerQuarter) override;
    void OnTempo(unsigned microsecondsPerQuarter) override;
    void OnKeySignature(int sf, int mi) override;

    // The channel messages, most of a file, are inline: a final subclass reading through
    // DirectCallbacks then writes each one with no call at all.
    void OnProgramChange(int channel, int program) override
    {
        int target = Target(channel);
        if (target >= 0)
            writer->WriteProgramChange(target, program);
    }
    void OnController(int channel, int controller, int value) override { CopyController(channel, controller, value); }
    void OnBankSelect(int channel, int value) override { CopyController(channel, MidiBytes::kCcBankSelect, value); }
    void OnModulation(int channel, int value) override { CopyController(channel, MidiBytes::kCcModulation, value); }
    void OnBreath(int channel, int value) override { CopyController(channel, MidiBytes::kCcBreath, value); }
    void OnFootController(int channel, int value) override
    {
        CopyController(channel, MidiBytes::kCcFootController, value);
    }
    void OnPortamentoTime(int channel, int value) override
    {
        CopyController(channel, MidiBytes::kCcPortamentoTime, value);
    }
    void OnDataEntry(int channel, int value) override { CopyController(channel, MidiBytes::kCcDataEntry, value); }
    void OnVolume(int channel, int value) override { CopyController(channel, MidiBytes::kCcVolume, value); }
    void OnPan(int channel, int value) override { CopyController(channel, MidiBytes::kCcPan, value); }
    void OnExpression(int channel, int value) override { CopyController(channel, MidiBytes::kCcExpression, value); }
    void OnBankSelectLsb(int channel, int value) override
    {
        CopyController(channel, MidiBytes::kCcBankSelectLsb, value);
    }
    void OnSustain(int channel, int value) override { CopyController(channel, MidiBytes::kCcSustain, value); }
    void OnReverb(int channel, int value) override { CopyController(channel, MidiBytes::kCcReverb, value); }
    void OnChorus(int channel, int value) override { CopyController(channel, MidiBytes::kCcChorus, value); }
    void OnDataIncrement(int channel, int value) override
    {
        CopyController(channel, MidiBytes::kCcDataIncrement, value);
    }
    void OnDataDecrement(int channel, int value) override
    {
        CopyController(channel, MidiBytes::kCcDataDecrement, value);
    }
    void OnNoteOn(int channel, int note, int velocity) override
    {
        int target = Target(channel);
        if (target >= 0)
            writer->WriteNoteOn(target, note, velocity);
    }
    void OnNoteOff(int channel, int note, int velocity) override
    {
        int target = Target(channel);
        if (target >= 0)
            writer->WriteNoteOff(target, note, velocity);
    }
    void OnPitchBend(int channel, int value) override
    {
        int target = Target(channel);
        if (target >= 0)
            writer->WritePitchBend(target, value);
    }
    void OnPolyPressure(int channel, int note, int value) override
    {
        int target = Target(channel);
        if (target >= 0)
            writer->WritePolyPressure(target, note, value);
    }
    void OnChannelPressure(int channel, int value) override
    {
        int target = Target(channel);
        if (target >= 0)
            writer->WriteChannelPressure(target, value);
    }
    void OnSongPosition(int value) override;
    void OnSongSelect(int song) override;
    void OnTuneRequest() override;
    void OnClock() override;
    void OnStart() override;
    void OnContinue() override;
    void OnStop() override;
    void OnActiveSensing() override;
    void OnSysexInFile(FILE* file, int offset, unsigned length) override;
    void OnSysex(unsigned length, const unsigned char* data) override;
    void OnXgReset() override;
    void OnGmReset() override;
    void OnGsReset() override;
    void OnGsExit() override;

    MidiWriter* writer = nullptr;  // null: every callback writes nothing
    int channelMap[kChannels];     // output channel per source channel; negative drops its events

private:
    // The output channel, or -1 when the event is dropped (no writer, or a negative entry). A
    // channel outside the map is no channel the map speaks for and stays as it is.
    int Target(int channel) const
    {
        if (!writer)
            return -1;
        if (channel < 0 || channel >= kChannels)
            return channel;
        return channelMap[channel];
    }
    // Not OnController, which a subclass may take over: each specific controller is written as it is.
    void CopyController(int channel, int controller, int value)
    {
        int target = Target(channel);
        if (target >= 0)
            writer->WriteController(target, controller, value);
    }
    void CopyExtraHeaderBytes();
};
