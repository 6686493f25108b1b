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
        if (used_[number])
            return;
        used_[number] = true;
        int at = size_++;
        for (; at > 0 && sorted_[at - 1] > number; --at)
            sorted_[at] = sorted_[at - 1];
        sorted_[at] = static_cast<uint8_t>(number);
    }
    const uint8_t* begin() const { return sorted_.data(); }
    const uint8_t* end() const { return sorted_.data() + size_; }

private:
    std::array<bool, kCount> used_{};
    std::array<uint8_t, kCount> sorted_{};
    int size_ = 0;
};
