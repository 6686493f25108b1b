// ConversionCheck: the three ways two files' events are matched (same tracks, merged by time, split by
// channel), and the report of the first difference.
#include "app/model/ConversionCheck.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/model/ConversionCheckMerge.h"
#include "app/model/ConversionCheckReading.h"
#include "app/model/FormatProbe.h"
#include "engine/MidiBytes.h"
#include "engine/MidiReader.h"

namespace {

using conversion_check::Event;
using conversion_check::MergedTracks;
using conversion_check::SameTrackBytes;
using conversion_check::Span;
using conversion_check::TrackCursor;
using conversion_check::TrackTable;

// The windows of the cursors that read one file at once share this much; each has at least the
// stream's own window and at most kLargestWindow.
constexpr unsigned kWindowBudget = 1u << 20;
constexpr unsigned kLargestWindow = 64u << 10;

// No event's head: a short one counts its bytes in the top byte, a long one has its status.
constexpr uint32_t kNoEvent = 0;

const char kSourceUnreadable[] = "the source cannot be read to its end";
const char kResultUnreadable[] = "the converted file cannot be read to its end";

unsigned WindowFor(size_t cursors)
{
    const size_t share = kWindowBudget / std::max<size_t>(cursors, 1);
    return static_cast<unsigned>(std::clamp<size_t>(share, MidiStream::kWindowSize, kLargestWindow));
}

std::string Difference(const Event* expected, const Event* found)
{
    return "first difference: the source has " + conversion_check::Describe(expected) + ", the converted file " +
           conversion_check::Describe(found);
}

inline bool Same(const Event* expected, const Event* found)
{
    return expected && found ? conversion_check::Same(*expected, *found) : expected == found;
}

// Tracks one after the other on one time line, as a single song (the split's source), with an
// event that comes first at time 0 when given (a song file's tempo). One cursor at a time. Next gives
// the following event, or null at the end or once a track failed.
class ChainedTracks {
public:
    ChainedTracks(const TrackTable& table, std::vector<Span> spans, const Event* firstEvent = nullptr,
                  unsigned window = kLargestWindow)
        : m_table(table), m_spans(std::move(spans)), m_window(window)
    {
        if (firstEvent) {
            m_first = *firstEvent;
            m_pendingFirst = true;
        }
    }
    // Always inline (the compiler would not): most events come from the current track's cursor.
    [[gnu::always_inline]] const Event* Next()
    {
        if (!m_pendingFirst && m_cursor && m_cursor->Next())
            return &m_cursor->current;
        return FirstOrNextTrack();
    }
    bool Failed() const { return m_failed; }

private:
    // The first event, or once the current track has no more, the next track's first.
    const Event* FirstOrNextTrack()
    {
        if (m_pendingFirst) {
            m_pendingFirst = false;
            return &m_first;
        }
        for (;;) {
            if (m_cursor && m_cursor->failed) {
                m_failed = true;
                return nullptr;
            }
            if (m_next == m_spans.size())
                return nullptr;
            const int64_t start = m_cursor ? m_cursor->Time() : 0;
            m_cursor.reset();
            m_cursor = std::make_unique<TrackCursor>(m_table, m_spans[m_next++], start, m_window);
            if (m_cursor->Next())
                return &m_cursor->current;
        }
    }

    const TrackTable& m_table;
    std::vector<Span> m_spans;
    unsigned m_window;
    size_t m_next = 0;
    std::unique_ptr<TrackCursor> m_cursor;
    Event m_first;
    bool m_pendingFirst = false;
    bool m_failed = false;
};

class Comparison {
public:
    Comparison(const TrackTable& source, const std::string& result) : m_source(source), m_result(result) {}

    // The first difference, or why the files cannot be compared; empty when they match.
    std::string InPlace(int sourceFormat, int targetFormat)
    {
        if (std::string refused = Refusal(targetFormat); !refused.empty())
            return refused;
        if (sourceFormat == kFormat1) {
            if (!SameTrackCount(1))
                return TrackCounts(1);
            // Most results are right: the cheaper verdict first, where it is cheaper, and the full
            // merge only to tell where a result parts from its source.
            const unsigned window = WindowFor(m_source.spans.size());
            if (m_source.spans.size() <= MergedTracks::kFollowedTracks) {
                ChainedTracks guide = ResultTrack(0);
                if (MergedTracks(m_source, window).Follows(guide))
                    return {};
            }
            MergedTracks merged(m_source, window);
            ChainedTracks found = ResultTrack(0);
            std::string difference;
            merged.Merge([&](const Event* wanted, bool failed) { return Step(wanted, failed, found, difference); });
            return difference;
        }
        if (targetFormat == kFormat1) {
            ChainedTracks song(m_source, m_source.spans);
            return Split(song);
        }
        if (!SameTrackCount(m_source.spans.size()))
            return TrackCounts(m_source.spans.size());
        for (size_t track = 0; track < m_source.spans.size(); ++track) {
            ChainedTracks expected(m_source, {m_source.spans[track]});
            if (std::string difference = CompareTrack(expected, m_source.spans[track], track); !difference.empty())
                return difference;
        }
        return {};
    }

    std::string Song(int song, int targetFormat)
    {
        if (std::string refused = Refusal(targetFormat); !refused.empty())
            return refused;
        if (song < 1 || static_cast<size_t>(song) > m_source.spans.size())
            return "the source has no song " + std::to_string(song);
        // Every song file begins with the default tempo at time 0.
        const unsigned tempo = MidiReader::kDefaultTempo;
        const unsigned char tempoBytes[] = {static_cast<unsigned char>(tempo >> 16),
                                            static_cast<unsigned char>(tempo >> 8), static_cast<unsigned char>(tempo)};
        const Event tempoEvent = conversion_check::MetaEvent(MidiBytes::kMetaTempo, tempoBytes, sizeof tempoBytes);
        ChainedTracks songTrack(m_source, {m_source.spans[song - 1]}, &tempoEvent);
        if (targetFormat == kFormat1)
            return Split(songTrack);
        if (!SameTrackCount(1))
            return TrackCounts(1);
        const unsigned char tempoAtStart[] = {0x00,          MidiBytes::kMeta, MidiBytes::kMetaTempo, sizeof tempoBytes,
                                              tempoBytes[0], tempoBytes[1],    tempoBytes[2]};
        return CompareTrack(songTrack, m_source.spans[song - 1], 0, tempoAtStart, sizeof tempoAtStart);
    }

private:
    std::string Refusal(int targetFormat) const
    {
        if (!m_source.readable)
            return "the source cannot be read again";
        if (!m_result.readable)
            return "the converted file cannot be read";
        if (m_result.format != targetFormat)
            return "the converted file is of format " + std::to_string(m_result.format);
        return {};
    }
    bool SameTrackCount(size_t count) const { return m_result.spans.size() == count; }
    std::string TrackCounts(size_t expected) const
    {
        return "the converted file has " + std::to_string(m_result.spans.size()) + " tracks instead of " +
               std::to_string(expected);
    }
    ChainedTracks ResultTrack(size_t track) { return ChainedTracks(m_result, {m_result.spans[track]}); }

    // The source's events against a track of the result. Where the result's track holds prefix and
    // then the very bytes of the source's span, both give the same events: reading the source alone
    // then tells whether they match, for about half the reading.
    std::string CompareTrack(ChainedTracks& expected, Span sourceSpan, size_t resultTrack,
                             const unsigned char* prefix = nullptr, unsigned prefixLength = 0)
    {
        if (SameTrackBytes(m_source, sourceSpan, m_result, m_result.spans[resultTrack], prefix, prefixLength)) {
            while (expected.Next()) {
            }
            return expected.Failed() ? kSourceUnreadable : std::string();
        }
        ChainedTracks found = ResultTrack(resultTrack);
        return Streams(expected, found);
    }

    // The expected events against the found ones, to the first difference or failure.
    static std::string Streams(ChainedTracks& expected, ChainedTracks& found)
    {
        std::string difference;
        for (bool more = true; more;) {
            const Event* wanted = expected.Next();
            more = Step(wanted, expected.Failed(), found, difference);
        }
        return difference;
    }
    // The next found event against the one wanted (null after the last): false, with the difference
    // or what failed (the source first), once they part or both have ended. Always inline: it is called
    // once per event.
    [[gnu::always_inline]] static bool Step(const Event* wanted, bool expectedFailed, ChainedTracks& found,
                                            std::string& difference)
    {
        const Event* got = found.Next();
        if (expectedFailed || found.Failed()) {
            difference = expectedFailed ? kSourceUnreadable : kResultUnreadable;
            return false;
        }
        if (!Same(wanted, got)) {
            difference = Difference(wanted, got);
            return false;
        }
        return wanted != nullptr;
    }

    // Each channel event of the source in the track of its channel, every other event in the first.
    std::string Split(ChainedTracks& source)
    {
        if (m_result.spans.empty())
            return TrackCounts(1);
        const unsigned window = WindowFor(m_result.spans.size());
        std::vector<std::unique_ptr<TrackCursor>> tracks;
        TrackCursor* trackOfChannel[MidiBytes::kChannels] = {};
        for (size_t track = 0; track < m_result.spans.size(); ++track) {
            tracks.push_back(std::make_unique<TrackCursor>(m_result, m_result.spans[track], 0, window));
            TrackCursor& cursor = *tracks.back();
            if (!Hold(cursor))
                return kResultUnreadable;
            // A channel track is known by its first event.
            const int channel = track > 0 && Holds(cursor) ? cursor.current.Channel() : -1;
            if (channel >= 0 && !trackOfChannel[channel])
                trackOfChannel[channel] = &cursor;
        }
        // The track of each status byte's events, so that an event finds it with one look-up; null
        // for a channel with no track.
        TrackCursor* trackOfStatus[256];
        for (int status = 0; status < 256; ++status)
            trackOfStatus[status] = MidiBytes::IsChannelStatus(status)
                                        ? trackOfChannel[status & MidiBytes::kChannelMask]
                                        : tracks.front().get();
        for (;;) {
            const Event* wanted = source.Next();
            if (source.Failed())
                return kSourceUnreadable;
            if (!wanted)
                break;
            TrackCursor* found = trackOfStatus[wanted->head & 0xFF];
            if (!found || !Same(*wanted, found->current))
                return Difference(wanted, found && Holds(*found) ? &found->current : nullptr);
            if (!Hold(*found))
                return kResultUnreadable;
        }
        for (const auto& track : tracks)
            if (Holds(*track))
                return Difference(nullptr, &track->current);
        return {};
    }
    // The track's next event into its current, or, at its end, a head no event has, which matches
    // none; false when the track cannot be read on.
    static bool Hold(TrackCursor& track)
    {
        if (track.Next())
            return true;
        track.current.head = kNoEvent;
        return !track.failed;
    }
    static bool Holds(const TrackCursor& track) { return track.current.head != kNoEvent; }

    const TrackTable& m_source;
    TrackTable m_result;
};

}  // namespace

ConversionCheck ConversionCheck::InPlace(const std::string& source, int sourceFormat, const std::string& result,
                                         int targetFormat)
{
    const TrackTable sourceTable(source);
    return ConversionCheck(Comparison(sourceTable, result).InPlace(sourceFormat, targetFormat));
}

ConversionCheck ConversionCheck::Song(const std::string& source, int song, const std::string& songFile,
                                      int targetFormat)
{
    const TrackTable sourceTable(source);
    return ConversionCheck(Comparison(sourceTable, songFile).Song(song, targetFormat));
}

std::vector<ConversionCheck> ConversionCheck::Songs(const std::string& source,
                                                    const std::vector<std::string>& songFiles, int targetFormat)
{
    // The source's tracks are framed once for all its songs.
    const TrackTable sourceTable(source);
    std::vector<ConversionCheck> checks;
    for (size_t song = 0; song < songFiles.size(); ++song)
        checks.push_back(
            ConversionCheck(Comparison(sourceTable, songFiles[song]).Song(static_cast<int>(song) + 1, targetFormat)));
    return checks;
}
