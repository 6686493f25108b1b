// MidiClock: seconds accumulate per tempo segment, bars per time signature segment.
#include "app/model/MidiClock.h"

#include <cmath>

#include "engine/MidiBytes.h"

namespace {
constexpr double kMicrosecondsPerSecond = 1e6;
constexpr int kQuartersPerWhole = 4;
}  // namespace

// A stored division of 0 marks a clock without quarter notes, for which SecondsAt and BarsAt
// return null.
MidiClock::MidiClock(int division) : m_division(division & MidiBytes::kSmpteDivision ? 0 : division) {}

void MidiClock::SetTempo(uint64_t tick, unsigned microsecondsPerQuarter)
{
    // Time up to this tick is settled at the old tempo. With division 480, a change to 250000 at
    // tick 960 stores 1.0 second, so tick 1440 lies at 1.25.
    if (std::optional<double> seconds = SecondsAt(tick))
        m_secondsAtTempo = *seconds;
    m_tempoTick = tick;
    m_tempo = microsecondsPerQuarter;
}

void MidiClock::SetTimeSignature(uint64_t tick, int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return;
    if (Timed()) {
        // Bars in units of ticks times the denominator, exact in a long double's 64-bit mantissa.
        long double scaled = static_cast<long double>(tick - m_meterTick) * m_denominator;
        long double bar = static_cast<long double>(m_numerator) * kQuartersPerWhole * m_division;
        // Rounding up closes a bar begun: in 4/4 at division 480, a change at tick 2400 gives 9600
        // / 7680 = 1.25, counted as 2 bars.
        m_barsAtMeter += static_cast<uint64_t>(std::ceil(scaled / bar));
    }
    m_meterTick = tick;
    m_numerator = numerator;
    m_denominator = denominator;
}

std::optional<double> MidiClock::SecondsAt(uint64_t tick) const
{
    if (!Timed())
        return std::nullopt;
    double ticks = static_cast<double>(tick - m_tempoTick);
    return m_secondsAtTempo + ticks * m_tempo / (kMicrosecondsPerSecond * m_division);
}

std::optional<BarsBeats> MidiClock::BarsAt(uint64_t tick) const
{
    if (!Timed())
        return std::nullopt;
    long double scaled = static_cast<long double>(tick - m_meterTick) * m_denominator;
    long double bar = static_cast<long double>(m_numerator) * kQuartersPerWhole * m_division;
    long double beat = static_cast<long double>(kQuartersPerWhole) * m_division;
    long double bars = std::floor(scaled / bar);
    BarsBeats result;
    result.bars = m_barsAtMeter + static_cast<uint64_t>(bars);
    // In 3/4 from tick 0 at division 480, tick 2000 scales to 8000; a bar is 5760 and a beat 1920,
    // which gives 1 bar and 1 beat.
    result.beats = static_cast<uint64_t>(std::floor((scaled - bars * bar) / beat));
    return result;
}
