// PianoRollGrid: a fixed grid of time columns by the 128 pitches, filled with notes as a streaming
// read meets them. Each cell holds the channels sounding there. When a note lies past the last
// column, every column takes twice the ticks (neighbours merged), so a file of any length fits in
// the same memory with at least half the columns in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PianoRollGrid {
public:
    static constexpr int kColumns = 1024;
    static constexpr int kPitches = 128;
    // Column marks.
    static constexpr unsigned char kTempoMark = 1;
    static constexpr unsigned char kSongMark = 2;    // a format 2 song starts here
    static constexpr unsigned char kDamageMark = 4;  // the read of a damaged file stopped here

    PianoRollGrid();

    // A note of channel (0 to 15) sounding from start to end (ticks); a pitch outside 0 to 127 is left out.
    void AddNote(int channel, int pitch, uint64_t start, uint64_t end);
    void AddMark(uint64_t tick, unsigned char mark);
    // The tick where the file ends (at least the end of every note added).
    void SetEnd(uint64_t tick);

    uint64_t TicksPerColumn() const { return uint64_t{1} << m_shift; }
    // The columns that hold the file: 1 to kColumns.
    int UsedColumns() const;
    uint64_t EndTick() const { return m_endTick; }
    // The channels sounding in a cell, one bit per channel.
    uint16_t Cell(int column, int pitch) const { return m_cells[static_cast<size_t>(column) * kPitches + pitch]; }
    unsigned char Marks(int column) const { return m_marks[column]; }
    // The pitch range of the notes; low > high while there are none.
    int LowPitch() const { return m_lowPitch; }
    int HighPitch() const { return m_highPitch; }
    bool Empty() const { return m_lowPitch > m_highPitch; }

private:
    // Widens the columns until tick lies in the grid.
    void Reach(uint64_t tick);
    void MergeColumnPairs();

    // Columns of 2 to the power m_shift ticks: a shift instead of a division for every note.
    unsigned m_shift = 0;
    uint64_t m_endTick = 0;
    int m_lowPitch = kPitches;
    int m_highPitch = -1;
    std::vector<uint16_t> m_cells;
    std::vector<unsigned char> m_marks;
};
