// PianoRollGrid: notes and marks into columns, widened by merging neighbours.
#include "app/model/PianoRollGrid.h"

#include <algorithm>

// Lays notes and marks on a fixed grid whose columns double in width when a tick lies past the
// last one. AddNote, AddMark and SetEnd go through Reach, which merges column pairs until the tick
// fits. They share m_shift, which turns a tick into a column, so a column worked out before Reach
// may be stale after it.
PianoRollGrid::PianoRollGrid() : m_cells(static_cast<size_t>(kColumns) * kPitches, 0), m_marks(kColumns, 0) {}

void PianoRollGrid::Reach(uint64_t tick)
{
    // Tick 5000 takes three merges from shift 0: 5000 >> 2 is 1250, still too far, and 5000 >> 3
    // is 625.
    while ((tick >> m_shift) >= static_cast<uint64_t>(kColumns))
        MergeColumnPairs();
}

void PianoRollGrid::MergeColumnPairs()
{
    // Works in place because it ascends: columns 2c and 2c + 1 are read before any later step
    // overwrites them.
    for (int column = 0; column < kColumns / 2; ++column) {
        uint16_t* to = &m_cells[static_cast<size_t>(column) * kPitches];
        const uint16_t* left = &m_cells[static_cast<size_t>(2 * column) * kPitches];
        const uint16_t* right = left + kPitches;
        for (int pitch = 0; pitch < kPitches; ++pitch)
            to[pitch] = static_cast<uint16_t>(left[pitch] | right[pitch]);
        m_marks[column] = static_cast<unsigned char>(m_marks[2 * column] | m_marks[2 * column + 1]);
    }
    // The upper half still holds columns already merged into the lower half; left there, they
    // would sound again at later ticks.
    std::fill(m_cells.begin() + static_cast<long>(kColumns / 2) * kPitches, m_cells.end(), 0);
    std::fill(m_marks.begin() + kColumns / 2, m_marks.end(), 0);
    ++m_shift;
}

void PianoRollGrid::AddNote(int channel, int pitch, uint64_t start, uint64_t end)
{
    if (pitch < 0 || pitch >= kPitches || channel < 0 || channel > 15)
        return;
    // An end before the start becomes a note of no length, which still fills the column of its
    // start.
    end = std::max(start, end);
    // A note that ends on a column's first tick does not sound in it.
    uint64_t last = end > start ? end - 1 : start;
    Reach(last);
    m_endTick = std::max(m_endTick, end);
    m_lowPitch = std::min(m_lowPitch, pitch);
    m_highPitch = std::max(m_highPitch, pitch);
    const uint16_t bit = static_cast<uint16_t>(1u << channel);
    for (uint64_t column = start >> m_shift; column <= last >> m_shift; ++column)
        m_cells[column * kPitches + static_cast<unsigned>(pitch)] |= bit;
}

void PianoRollGrid::AddMark(uint64_t tick, unsigned char mark)
{
    Reach(tick);
    m_marks[tick >> m_shift] |= mark;
}

void PianoRollGrid::SetEnd(uint64_t tick)
{
    // The end is exclusive, so tick 1024 still fits at shift 0. Without the test, 0 - 1 would wrap
    // to the largest tick.
    if (tick > 0)
        Reach(tick - 1);
    m_endTick = std::max(m_endTick, tick);
}

int PianoRollGrid::UsedColumns() const
{
    if (m_endTick == 0)
        return 1;
    return static_cast<int>(std::min<uint64_t>(((m_endTick - 1) >> m_shift) + 1, kColumns));
}
