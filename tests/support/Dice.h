// Test and benchmark fixtures: a small linear congruential generator, so every run builds the same
// files from the same seed.
#pragma once

#include <cstdint>

class Dice {
public:
    explicit Dice(uint32_t seed) : state_(seed) {}
    // 0 to sides - 1.
    int Roll(int sides)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(sides));
    }

private:
    uint32_t state_;
};
