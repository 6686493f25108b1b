// Test and benchmark fixtures: a small linear congruential generator, so every run builds the same
// files from the same seed.
#pragma once

#include <cstdint>

class Dice {
public:
    explicit Dice(uint32_t seed) : m_state(seed) {}
    // 0 to sides - 1.
    int Roll(int sides)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<int>((m_state >> 8) % static_cast<uint32_t>(sides));
    }

private:
    uint32_t m_state;
};
