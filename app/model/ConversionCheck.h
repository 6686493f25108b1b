// The verified conversion: a converted file read back with the engine and compared with its source
// under that conversion's rules, event by event at absolute times. Streams both files: one window
// per track in step, so memory is bounded by the track counts, and each file is read about once.
#pragma once

#include <string>
#include <vector>

class ConversionCheck {
public:
    // In-place routes: the source (the backup) of sourceFormat 0 or 1 against its result.
    //   0 to 1: every channel event in the track of its channel, every other event in the first;
    //   1 to 0 and 1 to 2: the tracks merged by time, the lower track first on equal times;
    //   0 to 2: the same tracks with the same events.
    static ConversionCheck InPlace(const std::string& source, int sourceFormat, const std::string& result,
                                   int targetFormat);
    // Song number song (from 1) of a format 2 source against its song file of format 0 (the track
    // after a tempo event of the default tempo) or 1 (that, split by channel).
    static ConversionCheck Song(const std::string& source, int song, const std::string& songFile, int targetFormat);
    // Every song of the source against its file, songFiles[0] being song 1's: Song for each, with the
    // source framed once.
    static std::vector<ConversionCheck> Songs(const std::string& source, const std::vector<std::string>& songFiles,
                                              int targetFormat);

    bool Matches() const { return m_difference.empty(); }
    // The first difference: where, and the event each side has there. Empty when they match.
    const std::string& Difference() const { return m_difference; }

private:
    explicit ConversionCheck(std::string difference) : m_difference(std::move(difference)) {}

    std::string m_difference;
};
