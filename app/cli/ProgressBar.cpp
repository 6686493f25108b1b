// The progress line, drawn with a carriage return and the erase-to-end-of-line control.
#include "app/cli/ProgressBar.h"

#include <cmath>

namespace {

// Redraws one terminal line in place, at most once per interval unless forced, and estimates the
// time left from recent progress. Update records time and count samples, Rate compares the oldest
// kept with the newest, and Draw turns both into the bar and the text.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr auto kRateWindow = std::chrono::seconds(5);
constexpr int kBarWidth = 30;
constexpr const char* kEraseLine = "\r\033[K";

std::string Duration(double seconds)
{
    // Rounded before it is split, so 59.6 seconds give 1:00 and 3725 give 1:02:05.
    const long whole = std::lround(seconds);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

ProgressBar::ProgressBar(FILE* terminal, size_t total) : m_terminal(terminal), m_total(total)
{
    m_samples.emplace_back(Clock::now(), 0);
}

void ProgressBar::Update(size_t done, bool force)
{
    m_done = done;
    const Clock::time_point now = Clock::now();
    // A skipped call still stores the count, which the next drawing shows.
    if (!force && m_drawn && now - m_lastDrawn < kRedrawInterval)
        return;
    m_samples.emplace_back(now, done);
    // The front sample goes once the second is also older than the window. With samples at 0, 3, 6
    // and 9 seconds, the one at 0 is dropped and the rate spans 3 to 9.
    while (m_samples.size() > 2 && now - m_samples[1].first > kRateWindow)
        m_samples.pop_front();
    m_lastDrawn = now;
    Draw();
}

double ProgressBar::Rate() const
{
    const auto& [startTime, startDone] = m_samples.front();
    const auto& [endTime, endDone] = m_samples.back();
    const double seconds = std::chrono::duration<double>(endTime - startTime).count();
    return seconds > 0 ? static_cast<double>(endDone - startDone) / seconds : 0;
}

void ProgressBar::Draw()
{
    // Multiplying first keeps the fraction: 7 of 20 files give 210 / 20 = 10 marks. The count must
    // not exceed the total, or the number of dots would turn negative.
    const int filled = m_total ? static_cast<int>(kBarWidth * m_done / m_total) : kBarWidth;
    const std::string bar =
        std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '.');
    const double rate = Rate();
    std::string left = rate > 0 ? Duration(static_cast<double>(m_total - m_done) / rate) + " left" : "";
    std::fprintf(m_terminal, "%s[%s] %zu/%zu files  %.0f files/s  %s", kEraseLine, bar.c_str(), m_done, m_total, rate,
                 left.c_str());
    std::fflush(m_terminal);
    m_drawn = true;
}

void ProgressBar::PrintAbove(const std::string& line)
{
    std::fprintf(m_terminal, "%s%s\n", kEraseLine, line.c_str());
    Draw();
}

void ProgressBar::Clear()
{
    if (m_drawn)
        std::fprintf(m_terminal, "%s", kEraseLine);
    std::fflush(m_terminal);
    // Makes the next Update draw at once, whatever the interval.
    m_drawn = false;
}
