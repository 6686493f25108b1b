// The controller or note numbers (0 to 127) a track has set at least once, in ascending order, so
// that the refresh before every note looks at those alone instead of at all 128.
#pragma once

#include <array>
#include <cstdint>

class UsedNumbers {
public:
    static constexpr int kCount = 128;

    void Add(int number)
    {
        if (m_used[number])
            return;
        m_used[number] = true;
        int at = m_size++;
        for (; at > 0 && m_sorted[at - 1] > number; --at)
            m_sorted[at] = m_sorted[at - 1];
        m_sorted[at] = static_cast<uint8_t>(number);
    }
    const uint8_t* begin() const { return m_sorted.data(); }
    const uint8_t* end() const { return m_sorted.data() + m_size; }

private:
    std::array<bool, kCount> m_used{};
    std::array<uint8_t, kCount> m_sorted{};
    int m_size = 0;
};
