// MidiClock: seconds accumulate per tempo segment, bars per time signature segment.
#include "app/model/MidiClock.h"

#include <cmath>

#include "engine/MidiBytes.h"

namespace {
constexpr double kMicrosecondsPerSecond = 1e6;
constexpr int kQuartersPerWhole = 4;
}  // namespace

MidiClock::MidiClock(int division) : division_(division & MidiBytes::kSmpteDivision ? 0 : division)
{
}

void MidiClock::SetTempo(uint64_t tick, unsigned microsecondsPerQuarter)
{
    if (std::optional<double> seconds = SecondsAt(tick))
        secondsAtTempo_ = *seconds;
    tempoTick_ = tick;
    tempo_ = microsecondsPerQuarter;
}

void MidiClock::SetTimeSignature(uint64_t tick, int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return;
    if (Timed()) {
        // Bars in units of ticks times the denominator, exact in a long double's 64-bit mantissa.
        long double scaled = static_cast<long double>(tick - meterTick_) * denominator_;
        long double bar = static_cast<long double>(numerator_) * kQuartersPerWhole * division_;
        barsAtMeter_ += static_cast<uint64_t>(std::ceil(scaled / bar));
    }
    meterTick_ = tick;
    numerator_ = numerator;
    denominator_ = denominator;
}

std::optional<double> MidiClock::SecondsAt(uint64_t tick) const
{
    if (!Timed())
        return std::nullopt;
    double ticks = static_cast<double>(tick - tempoTick_);
    return secondsAtTempo_ + ticks * tempo_ / (kMicrosecondsPerSecond * division_);
}

std::optional<BarsBeats> MidiClock::BarsAt(uint64_t tick) const
{
    if (!Timed())
        return std::nullopt;
    long double scaled = static_cast<long double>(tick - meterTick_) * denominator_;
    long double bar = static_cast<long double>(numerator_) * kQuartersPerWhole * division_;
    long double beat = static_cast<long double>(kQuartersPerWhole) * division_;
    long double bars = std::floor(scaled / bar);
    BarsBeats result;
    result.bars = barsAtMeter_ + static_cast<uint64_t>(bars);
    result.beats = static_cast<uint64_t>(std::floor((scaled - bars * bar) / beat));
    return result;
}
