// Readers that override every callback and count the calls: what reading costs when a subclass
// takes every event, with nothing else done. CountingReader's track loop calls them directly;
// VirtualCountingReader's through the virtual table, as for a reader class that is not final.
#pragma once

#include <cstdint>

#include "engine/DirectCallbacks.h"

// Adds one to a counter in each overridden callback and leaves the way those calls are reached to
// the class passed as Base. The two final classes at the end pick that base and inherit the
// constructor, so they count with the same bodies and differ only in dispatch. A caller constructs
// one with a path, runs ReadFile, during which the callbacks raise the counter, and reads the
// counter afterwards. No body calls the base's version, so whatever the base would do in a
// callback is replaced by the increment.
template <class Base> class CountingCallbacks : public Base {
public:
    // Base must accept these three arguments, so a new base needs a matching constructor. Only the
    // path varies, which keeps both readers on the same read mode.
    explicit CountingCallbacks(const char* path) : Base(path, nullptr, MidiStream::ReadWindowed) {}

    // Not reset between reads: a second ReadFile on the same object would add to the first total,
    // so ReadWithEveryCallback builds a new reader for each run.
    uint64_t calls = 0;

    // With override, a signature changed in the base stops the build instead of leaving a callback
    // silently uncounted.
    void OnHeader(int, int, int) override { ++calls; }
    void OnTrackStart(int, unsigned, int) override { ++calls; }
    void OnTrackEnd(int) override { ++calls; }
    void OnDeltaTime(unsigned) override { ++calls; }
    // The file handle is left alone; nothing is read or sought through it.
    void OnLongEventInFile(int, FILE*, int, unsigned) override { ++calls; }
    void OnRawEvent(int, unsigned, const unsigned char*) override { ++calls; }
    void OnMetaInFile(int, FILE*, int, unsigned) override { ++calls; }
    void OnMetaEvent(int, unsigned, const unsigned char*) override { ++calls; }
    void OnTextEvent(int, unsigned, const char*, const unsigned char*) override { ++calls; }
    void OnEndOfTrack() override { ++calls; }
    void OnChannelPrefix(int) override { ++calls; }
    void OnPortPrefix(int) override { ++calls; }
    void OnSequenceNumber(int) override { ++calls; }
    void OnSmpteOffset(int, int, int, int, int, int) override { ++calls; }
    void OnTimeSignature(int, int, int, int) override { ++calls; }
    void OnTempo(unsigned) override { ++calls; }
    void OnKeySignature(int, int) override { ++calls; }
    void OnProgramChange(int, int) override { ++calls; }
    void OnController(int, int, int) override { ++calls; }
    void OnBankSelect(int, int) override { ++calls; }
    void OnModulation(int, int) override { ++calls; }
    void OnBreath(int, int) override { ++calls; }
    void OnFootController(int, int) override { ++calls; }
    void OnPortamentoTime(int, int) override { ++calls; }
    void OnDataEntry(int, int) override { ++calls; }
    void OnVolume(int, int) override { ++calls; }
    void OnPan(int, int) override { ++calls; }
    void OnExpression(int, int) override { ++calls; }
    void OnBankSelectLsb(int, int) override { ++calls; }
    void OnSustain(int, int) override { ++calls; }
    void OnReverb(int, int) override { ++calls; }
    void OnChorus(int, int) override { ++calls; }
    void OnDataIncrement(int, int) override { ++calls; }
    void OnDataDecrement(int, int) override { ++calls; }
    void OnRpnLsb(int, int) override { ++calls; }
    void OnRpnMsb(int, int) override { ++calls; }
    void OnPitchBendRange(int, int) override { ++calls; }
    void OnNoteOn(int, int, int) override { ++calls; }
    void OnNoteOff(int, int, int) override { ++calls; }
    void OnPitchBend(int, int) override { ++calls; }
    void OnPolyPressure(int, int, int) override { ++calls; }
    void OnChannelPressure(int, int) override { ++calls; }
    void OnSongPosition(int) override { ++calls; }
    void OnSongSelect(int) override { ++calls; }
    void OnTuneRequest() override { ++calls; }
    void OnClock() override { ++calls; }
    void OnStart() override { ++calls; }
    void OnContinue() override { ++calls; }
    void OnStop() override { ++calls; }
    void OnActiveSensing() override { ++calls; }
    void OnSysexInFile(FILE*, int, unsigned) override { ++calls; }
    void OnSysex(unsigned, const unsigned char*) override { ++calls; }
    void OnXgReset() override { ++calls; }
    void OnGmReset() override { ++calls; }
    void OnGsReset() override { ++calls; }
    void OnGsExit() override { ++calls; }
    void OnFileEnd() override { ++calls; }
    void OnHugeDelta(unsigned) override { ++calls; }
    void OnProgress(int) override { ++calls; }
};

// Passing the class to its own base lets DirectCallbacks name the final type. That type is still
// incomplete while the base is instantiated, so the base can use its members only inside function
// bodies.
class CountingReader final : public CountingCallbacks<DirectCallbacks<CountingReader>> {
public:
    using CountingCallbacks::CountingCallbacks;
};

class VirtualCountingReader final : public CountingCallbacks<MidiReader> {
public:
    using CountingCallbacks::CountingCallbacks;
};
