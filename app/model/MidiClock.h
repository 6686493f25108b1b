// MidiClock: the seconds and the bars:beats of one timeline, kept as its tempo and time signature
// events arrive in time order, so no tempo map need be stored to time the end of a file.
#pragma once

#include <cstdint>
#include <optional>

#include "app/model/FileInfo.h"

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
    bool Timed() const { return m_division > 0; }
    int m_division;
    uint64_t m_tempoTick = 0;
    double m_secondsAtTempo = 0;
    unsigned m_tempo = kDefaultTempo;
    uint64_t m_meterTick = 0;
    uint64_t m_barsAtMeter = 0;
    int m_numerator = kDefaultNumerator;
    int m_denominator = kDefaultDenominator;
};
