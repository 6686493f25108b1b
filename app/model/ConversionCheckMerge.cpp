// The verified conversion's merge: the wheel's size and the heap of tracks beyond it.
#include "app/model/ConversionCheckMerge.h"

namespace conversion_check {

namespace {

// The wheel's bits take about this much, in 64 to 1024 slots (512 KiB for 65535 tracks).
constexpr size_t kWheelBytes = 256u << 10;
constexpr size_t kFewestSlots = 64;
constexpr size_t kMostSlots = 1024;

// Doubling from 64 keeps the count a power of two, which the slot masks rely on. For 100 words a
// slot, 128 and 256 slots fit the budget but 512 would take 409600 bytes, so it stops at 256.
size_t SlotsFor(size_t words)
{
    size_t slots = kFewestSlots;
    while (slots < kMostSlots && 2 * slots * words * sizeof(uint64_t) <= kWheelBytes)
        slots *= 2;
    return slots;
}

}  // namespace

// At least one word even without tracks, since the wheel starts at word words - 1. The later sizes
// build on m_words and m_slotCount, so their declaration order matters.
MergedTracks::MergedTracks(const TrackTable& table, unsigned window)
    : m_words(std::max<size_t>((table.spans.size() + kBitsPerWord - 1) / kBitsPerWord, 1)),
      m_slotCount(SlotsFor(m_words)),
      m_bits(m_slotCount * m_words, 0),
      m_occupied((m_slotCount + kBitsPerWord - 1) / kBitsPerWord, 0)
{
    for (const Span& span : table.spans)
        m_cursors.push_back(std::make_unique<TrackCursor>(table, span, 0, window));
    m_after.resize(m_cursors.size());
}

int64_t MergedTracks::ToLater(size_t track, int64_t time)
{
    m_later.push({time, track});
    return m_later.top().first;
}

int64_t MergedTracks::ToWheel(int64_t now)
{
    const size_t slotMask = m_slotCount - 1;
    // With 1024 slots and now 1000, time 2023 goes to slot 999 while 2024 waits; a time before now
    // wraps to a huge value and stays.
    while (!m_later.empty() && static_cast<uint64_t>(m_later.top().first - now) <= slotMask) {
        const auto [time, track] = m_later.top();
        m_later.pop();
        const size_t slot = static_cast<size_t>(time) & slotMask;
        SetBit(m_bits.data() + slot * m_words, track);
        SetBit(m_occupied.data(), slot);
    }
    return m_later.empty() ? kEnded : m_later.top().first;
}

}  // namespace conversion_check
