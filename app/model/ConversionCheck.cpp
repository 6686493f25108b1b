// ConversionCheck: the three ways two files' events are matched (same tracks, merged by time, split by
// channel), and the report of the first difference.
#include "app/model/ConversionCheck.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "app/model/ConversionCheckReading.h"
#include "app/model/FormatProbe.h"
#include "engine/MidiBytes.h"
#include "engine/MidiReader.h"

namespace {

using conversion_check::Event;
using conversion_check::Span;
using conversion_check::TrackCursor;
using conversion_check::TrackTable;

// The windows of the cursors that read one file at once share this much; each has at least the
// stream's own window and at most kLargestWindow.
constexpr unsigned kWindowBudget = 1u << 20;
constexpr unsigned kLargestWindow = 64u << 10;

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

bool Same(const Event* expected, const Event* found)
{
    return expected && found ? conversion_check::Same(*expected, *found) : expected == found;
}

// A stream of events: Next gives the following one, or null at the end (or when a track failed).
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual const Event* Next() = 0;
    virtual bool Failed() const = 0;
};

// Tracks one after the other on one time line, as a single song (the split's source), with an
// event that comes first at time 0 when given (a song file's tempo). One cursor at a time.
class ChainedTracks : public EventSource {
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
    const Event* Next() override
    {
        if (m_pendingFirst) {
            m_pendingFirst = false;
            return &m_first;
        }
        for (;;) {
            if (m_cursor && m_cursor->Next())
                return &m_cursor->current;
            if (m_cursor && m_cursor->failed) {
                m_failed = true;
                return nullptr;
            }
            if (m_next == m_spans.size())
                return nullptr;
            const int64_t start = m_cursor ? m_cursor->Time() : 0;
            m_cursor.reset();
            m_cursor = std::make_unique<TrackCursor>(m_table, m_spans[m_next++], start, m_window);
        }
    }
    bool Failed() const override { return m_failed; }

private:
    const TrackTable& m_table;
    std::vector<Span> m_spans;
    unsigned m_window;
    size_t m_next = 0;
    std::unique_ptr<TrackCursor> m_cursor;
    Event m_first;
    bool m_pendingFirst = false;
    bool m_failed = false;
};

// Every track at once, merged by time; on equal times the lower track first. The cursors play a
// tournament: each inner node keeps the loser of its match, so the next event costs one match per
// level on the taken cursor's path, and none when that cursor's next event is at the same time (no
// lower track can have one there then: each of theirs would have come first).
class MergedTracks : public EventSource {
public:
    explicit MergedTracks(const TrackTable& table)
    {
        const unsigned window = WindowFor(table.spans.size());
        for (const Span& span : table.spans)
            m_cursors.push_back(std::make_unique<TrackCursor>(table, span, 0, window));
        while (m_leaves < m_cursors.size())
            m_leaves *= 2;
        m_times.assign(m_leaves, kEnded);
        for (size_t track = 0; track < m_cursors.size(); ++track)
            Load(track);
        Play();
    }
    const Event* Next() override
    {
        if (m_taken) {
            const int64_t time = m_times[m_winner];
            Load(m_winner);
            if (m_times[m_winner] != time)
                Replay(m_winner);
        }
        m_taken = m_times[m_winner] != kEnded;
        return m_taken ? &m_cursors[m_winner]->current : nullptr;
    }
    bool Failed() const override { return m_failed; }

private:
    static constexpr int64_t kEnded = std::numeric_limits<int64_t>::max();

    // The time of the cursor's next event, or kEnded.
    void Load(size_t track)
    {
        TrackCursor& cursor = *m_cursors[track];
        m_times[track] = cursor.Next() ? cursor.current.time : kEnded;
        m_failed = m_failed || cursor.failed;
    }
    // Every match from the leaves up.
    void Play()
    {
        std::vector<unsigned> winners(2 * m_leaves);
        for (unsigned leaf = 0; leaf < m_leaves; ++leaf)
            winners[m_leaves + leaf] = leaf;
        m_losers.resize(m_leaves);
        for (size_t node = m_leaves - 1; node > 0; --node) {
            winners[node] = winners[2 * node];
            m_losers[node] = winners[2 * node + 1];
            int64_t time = m_times[winners[node]];
            Match(node, winners[node], time, false);
        }
        m_winner = winners[1];
    }
    // The matches on the path of a cursor whose time changed.
    void Replay(unsigned track)
    {
        unsigned winner = track;
        int64_t time = m_times[track];
        size_t child = m_leaves + track;
        for (size_t node = child / 2; node > 0; child = node, node /= 2)
            Match(node, winner, time, child & 1);
        m_winner = winner;
    }
    // The winner of the node's loser and winner into winner (and time), the other into the node.
    // Every track on a node's left is lower than every one on its right, so a tie goes to the node's
    // loser when winner comes up from the right. Without branches, as which one wins is as good as
    // random; the nodes' loads do not wait for the matches below them.
    void Match(size_t node, unsigned& winner, int64_t& time, bool winnerFromRight)
    {
        const unsigned other = m_losers[node];
        const int64_t otherTime = m_times[other];
        // Times are not negative, so the one subtracted cannot wrap.
        // All ones when the other wins, else none: selects by mask, which no compiler makes a branch.
        const int64_t otherWins = -static_cast<int64_t>(otherTime - static_cast<int64_t>(winnerFromRight) < time);
        const unsigned trackMask = static_cast<unsigned>(otherWins);
        m_losers[node] = (winner & trackMask) | (other & ~trackMask);
        winner = (other & trackMask) | (winner & ~trackMask);
        time = (otherTime & otherWins) | (time & ~otherWins);
    }

    std::vector<std::unique_ptr<TrackCursor>> m_cursors;
    unsigned m_leaves = 1;
    std::vector<int64_t> m_times;    // by leaf: its cursor's next time; kEnded at its end and past the cursors
    std::vector<unsigned> m_losers;  // by inner node, from 1: a leaf
    unsigned m_winner = 0;
    bool m_taken = false;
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
            MergedTracks merged(m_source);
            ChainedTracks found = ResultTrack(0);
            return Streams(merged, found);
        }
        if (targetFormat == kFormat1) {
            ChainedTracks song(m_source, m_source.spans);
            return Split(song);
        }
        if (!SameTrackCount(m_source.spans.size()))
            return TrackCounts(m_source.spans.size());
        for (size_t track = 0; track < m_source.spans.size(); ++track) {
            ChainedTracks expected(m_source, {m_source.spans[track]});
            ChainedTracks found = ResultTrack(track);
            if (std::string difference = Streams(expected, found); !difference.empty())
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
        ChainedTracks found = ResultTrack(0);
        return Streams(songTrack, found);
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

    static std::string Streams(EventSource& expected, EventSource& found)
    {
        for (;;) {
            const Event* wanted = expected.Next();
            const Event* got = found.Next();
            if (std::string unreadable = Unreadable(expected, found); !unreadable.empty())
                return unreadable;
            if (!Same(wanted, got))
                return Difference(wanted, got);
            if (!wanted)
                return {};
        }
    }
    static std::string Unreadable(const EventSource& expected, const EventSource& found)
    {
        if (expected.Failed())
            return "the source cannot be read to its end";
        if (found.Failed())
            return "the converted file cannot be read to its end";
        return {};
    }

    // Each channel event of the source in the track of its channel, every other event in the first.
    std::string Split(EventSource& source)
    {
        if (m_result.spans.empty())
            return TrackCounts(1);
        std::vector<std::unique_ptr<ChainedTracks>> tracks;
        std::vector<const Event*> next;
        const unsigned window = WindowFor(m_result.spans.size());
        int trackOfChannel[MidiBytes::kChannels];
        std::fill(std::begin(trackOfChannel), std::end(trackOfChannel), -1);
        for (size_t track = 0; track < m_result.spans.size(); ++track) {
            tracks.push_back(
                std::make_unique<ChainedTracks>(m_result, std::vector<Span>{m_result.spans[track]}, nullptr, window));
            next.push_back(tracks.back()->Next());
            // A channel track is known by its first event.
            const int channel = track > 0 && next.back() ? next.back()->Channel() : -1;
            if (channel >= 0 && trackOfChannel[channel] < 0)
                trackOfChannel[channel] = static_cast<int>(track);
        }
        for (;;) {
            const Event* wanted = source.Next();
            if (source.Failed())
                return "the source cannot be read to its end";
            if (!wanted)
                break;
            const int channel = wanted->Channel();
            const int track = channel < 0 ? 0 : trackOfChannel[channel];
            if (track < 0)
                return Difference(wanted, nullptr);
            if (!Same(wanted, next[track]))
                return Difference(wanted, next[track]);
            next[track] = tracks[track]->Next();
            if (tracks[track]->Failed())
                return "the converted file cannot be read to its end";
        }
        for (const Event* left : next)
            if (left)
                return Difference(nullptr, left);
        return {};
    }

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
