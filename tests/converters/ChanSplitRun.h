// Runs chansplt's reader as the tool runs it, without the tool's checks and progress lines: for
// comparing its quick runs with its callbacks.
#pragma once

#include <cstddef>
#include <string>

#include "converters/chansplt/ChanSplitReader.h"
#include "engine/MidiWriter.h"

// Splits source into output: one read, then the channel tracks joined in order until one fails.
inline void SplitWithReader(const std::string& source, const std::string& output, bool quickRuns)
{
    MidiWriter writer(output.c_str());
    ChanSplitReader reader(source.c_str(), writer, quickRuns);
    reader.ReadFile();
    bool joined = !reader.errorReported;
    for (int channel = 0; channel < ChanSplitReader::kChannels && joined; ++channel)
        if (reader.usedChannels.test(static_cast<size_t>(channel)))
            joined = reader.JoinChannelTrack(channel);
}
