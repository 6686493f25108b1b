// Writer tests: runs writer calls on a fresh file and hands back the bytes that reached it.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/MidiWriter.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

using WriterCalls = std::function<void(MidiWriter&)>;

// "90 3C 64": compared as text so that a failure shows readable bytes.
inline std::string Hex(const Bytes& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// The whole file after the writer was destroyed.
inline Bytes WrittenFile(const WriterCalls& calls)
{
    TempDir dir;
    std::string path = dir.File("out.mid");
    {
        MidiWriter writer(path.c_str());
        calls(writer);
    }
    return SmfBuilder::ReadFileBytes(path);
}

constexpr size_t kFirstTrackEvents = 14 + 8;  // header chunk, then "MTrk" and its length

// The event bytes of a one-track file, its end-of-track event included.
inline Bytes TrackEvents(const WriterCalls& calls)
{
    Bytes file = WrittenFile([&](MidiWriter& writer) {
        writer.WriteHeader(0, 1, 96);
        writer.BeginTrack();
        calls(writer);
    });
    if (file.size() < kFirstTrackEvents)
        return {};
    return Bytes(file.begin() + kFirstTrackEvents, file.end());
}

// The event bytes before the final 00 FF 2F 00.
inline Bytes EventsBeforeEnd(const WriterCalls& calls)
{
    Bytes events = TrackEvents(calls);
    const Bytes end = EndOfTrack(0);
    if (events.size() < end.size() || !std::equal(end.begin(), end.end(), events.end() - end.size())) {
        ADD_FAILURE() << "track does not end with 00 FF 2F 00";
        return events;
    }
    events.resize(events.size() - end.size());
    return events;
}
