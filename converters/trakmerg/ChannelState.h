// The last parameter values of one channel (or of one track, whatever its channels): what a note
// there would be played with. trakmerg keeps one per output channel and one per source track.
#pragma once

#include <array>
#include <cstdint>

struct ChannelState {
    static constexpr int32_t kNotSet = -1;
    static constexpr int kNumbers = 128;  // controller and note numbers

    std::array<int32_t, kNumbers> controllers;
    int32_t program;
    std::array<int32_t, kNumbers> polyPressure;
    int32_t channelPressure;
    int32_t pitchBend;

    ChannelState() { Clear(); }
    void Clear()
    {
        controllers.fill(kNotSet);
        program = kNotSet;
        polyPressure.fill(kNotSet);
        channelPressure = kNotSet;
        pitchBend = kNotSet;
    }
};
