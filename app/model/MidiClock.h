// MidiClock: the seconds and the bars:beats of one timeline, kept as its tempo and time signature
// events arrive in time order, so no tempo map need be stored to time the end of a file.
#pragma once

#include <cstdint>
#include <optional>

#include "app/model/Inspection.h"

class MidiClock {
public:
    static constexpr unsigned kDefaultTempo = 500000;  // microseconds per quarter note, before any tempo event
    static constexpr int kDefaultNumerator = 4;
    static constexpr int kDefaultDenominator = 4;

    // division: the header's value; an SMPTE or a zero division counts no quarter notes.
    explicit MidiClock(int division = 0);

    // Each at a tick not before the last event given.
    void SetTempo(uint64_t tick, unsigned microsecondsPerQuarter);
    // A numerator of 0 is no signature and is ignored.
    void SetTimeSignature(uint64_t tick, int numerator, int denominator);

    // At a tick not before the last event given; null without quarter notes.
    std::optional<double> SecondsAt(uint64_t tick) const;
    // Whole bars and beats; a signature change within a bar closes that bar.
    std::optional<BarsBeats> BarsAt(uint64_t tick) const;

private:
    bool Timed() const { return division_ > 0; }
    int division_;
    uint64_t tempoTick_ = 0;
    double secondsAtTempo_ = 0;
    unsigned tempo_ = kDefaultTempo;
    uint64_t meterTick_ = 0;
    uint64_t barsAtMeter_ = 0;
    int numerator_ = kDefaultNumerator;
    int denominator_ = kDefaultDenominator;
};
