// The progress line on a terminal: files done of the total, the current rate and the time left,
// redrawn in place; lines printed meanwhile go above it.
#pragma once

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>

class ProgressBar {
public:
    ProgressBar(FILE* terminal, size_t total);

    // Redraws when enough time has passed since the last drawing, or always with force.
    void Update(size_t done, bool force = false);
    // A line above the bar, which is drawn again below it.
    void PrintAbove(const std::string& line);
    // Removes the bar, leaving the cursor at the start of an empty line.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    void Draw();
    // Files per second over the last few seconds; 0 before there is a measure.
    double Rate() const;

    FILE* m_terminal;
    size_t m_total;
    size_t m_done = 0;
    bool m_drawn = false;
    Clock::time_point m_lastDrawn;
    std::deque<std::pair<Clock::time_point, size_t>> m_samples;  // (time, done), oldest first
};
