// PianoRollGrid: notes and marks into columns, widened by merging neighbours.
#include "app/model/PianoRollGrid.h"

#include <algorithm>

PianoRollGrid::PianoRollGrid() : cells_(static_cast<size_t>(kColumns) * kPitches, 0), marks_(kColumns, 0)
{
}

void PianoRollGrid::Reach(uint64_t tick)
{
    while ((tick >> shift_) >= static_cast<uint64_t>(kColumns))
        MergeColumnPairs();
}

void PianoRollGrid::MergeColumnPairs()
{
    for (int column = 0; column < kColumns / 2; ++column) {
        uint16_t* to = &cells_[static_cast<size_t>(column) * kPitches];
        const uint16_t* left = &cells_[static_cast<size_t>(2 * column) * kPitches];
        const uint16_t* right = left + kPitches;
        for (int pitch = 0; pitch < kPitches; ++pitch)
            to[pitch] = static_cast<uint16_t>(left[pitch] | right[pitch]);
        marks_[column] = static_cast<unsigned char>(marks_[2 * column] | marks_[2 * column + 1]);
    }
    std::fill(cells_.begin() + static_cast<long>(kColumns / 2) * kPitches, cells_.end(), 0);
    std::fill(marks_.begin() + kColumns / 2, marks_.end(), 0);
    ++shift_;
}

void PianoRollGrid::AddNote(int channel, int pitch, uint64_t start, uint64_t end)
{
    if (pitch < 0 || pitch >= kPitches || channel < 0 || channel > 15)
        return;
    end = std::max(start, end);
    // A note that ends on a column's first tick does not sound in it.
    uint64_t last = end > start ? end - 1 : start;
    Reach(last);
    endTick_ = std::max(endTick_, end);
    lowPitch_ = std::min(lowPitch_, pitch);
    highPitch_ = std::max(highPitch_, pitch);
    const uint16_t bit = static_cast<uint16_t>(1u << channel);
    for (uint64_t column = start >> shift_; column <= last >> shift_; ++column)
        cells_[column * kPitches + static_cast<unsigned>(pitch)] |= bit;
}

void PianoRollGrid::AddMark(uint64_t tick, unsigned char mark)
{
    Reach(tick);
    marks_[tick >> shift_] |= mark;
}

void PianoRollGrid::SetEnd(uint64_t tick)
{
    if (tick > 0)
        Reach(tick - 1);
    endTick_ = std::max(endTick_, tick);
}

int PianoRollGrid::UsedColumns() const
{
    if (endTick_ == 0)
        return 1;
    return static_cast<int>(std::min<uint64_t>(((endTick_ - 1) >> shift_) + 1, kColumns));
}
