// ConversionCheck: the three ways two files' events are matched (same tracks, merged by time, split by
// channel), and the report of the first difference.
#include "app/model/ConversionCheck.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "app/model/ConversionCheckReading.h"
#include "app/model/FormatProbe.h"
#include "engine/MidiBytes.h"
#include "engine/MidiReader.h"

namespace {

using conversion_check::Event;
using conversion_check::SameTrackBytes;
using conversion_check::Span;
using conversion_check::TrackCursor;
using conversion_check::TrackTable;

// The windows of the cursors that read one file at once share this much; each has at least the
// stream's own window and at most kLargestWindow.
constexpr unsigned kWindowBudget = 1u << 20;
constexpr unsigned kLargestWindow = 64u << 10;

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

// A stream of events: Next gives the following one, or null at the end (or when a track failed).
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual const Event* Next() = 0;
    virtual bool Failed() const = 0;
};

// Tracks one after the other on one time line, as a single song (the split's source), with an
// event that comes first at time 0 when given (a song file's tempo). One cursor at a time.
class ChainedTracks final : public EventSource {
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
    [[gnu::always_inline]] const Event* Next() override
    {
        if (!m_pendingFirst && m_cursor && m_cursor->Next())
            return &m_cursor->current;
        return FirstOrNextTrack();
    }
    bool Failed() const override { return m_failed; }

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

// Every track at once, merged by time; on equal times the lower track first. The tracks wait on a
// wheel of time slots: a slot has a bit for each track whose next event is at its time. The current
// time's slot is taken a word of bits at a time, its tracks in order, each with all its events at
// that time; a track that moves on sets its bit in a later slot, so the cost of an event does not
// grow with the number of tracks. A track whose next event lies beyond the wheel waits in a heap by
// time until the wheel reaches it.
class MergedTracks final : public EventSource {
public:
    explicit MergedTracks(const TrackTable& table)
        : m_words(std::max<size_t>((table.spans.size() + kBitsPerWord - 1) / kBitsPerWord, 1)),
          m_slotCount(SlotsFor(m_words)),
          m_word(m_words - 1)
    {
        const unsigned window = WindowFor(table.spans.size());
        for (const Span& span : table.spans)
            m_cursors.push_back(std::make_unique<TrackCursor>(table, span, 0, window));
        m_bits.assign(m_slotCount * m_words, 0);
        m_occupied.assign((m_slotCount + kBitsPerWord - 1) / kBitsPerWord, 0);
        for (size_t track = 0; track < m_cursors.size(); ++track)
            Place(track, Load(track));
        NextTrack();
    }
    // Always inline, into the comparison loop: it is called once per event.
    [[gnu::always_inline]] const Event* Next() override
    {
        if (m_taken) {
            // A track stays while its events keep the time: every lower track's came first.
            const int64_t time = Load(m_track);
            if (time != m_now) {
                Place(m_track, time);
                NextTrack();
            }
        }
        m_taken = m_track < m_cursors.size();
        return m_taken ? &m_cursors[m_track]->current : nullptr;
    }
    bool Failed() const override { return m_failed; }

private:
    using Word = uint64_t;
    static constexpr size_t kBitsPerWord = 64;
    static constexpr int64_t kEnded = std::numeric_limits<int64_t>::max();
    // The wheel's bits take about this much, in 64 to 1024 slots (512 KiB for 65535 tracks).
    static constexpr size_t kWheelBytes = 256u << 10;
    static constexpr size_t kFewestSlots = kBitsPerWord;
    static constexpr size_t kMostSlots = 1024;

    static size_t SlotsFor(size_t words)
    {
        size_t slots = kFewestSlots;
        while (slots < kMostSlots && 2 * slots * words * sizeof(Word) <= kWheelBytes)
            slots *= 2;
        return slots;
    }
    size_t Slot(int64_t time) const { return static_cast<size_t>(time) & (m_slotCount - 1); }
    static size_t LowestBit(Word bits) { return static_cast<size_t>(__builtin_ctzll(bits)); }

    // The time of the track's next event, or kEnded.
    int64_t Load(size_t track)
    {
        TrackCursor& cursor = *m_cursors[track];
        if (cursor.Next())
            return cursor.current.time;
        m_failed = m_failed || cursor.failed;
        return kEnded;
    }
    // The track waits for its next event at time, after the current time.
    void Place(size_t track, int64_t time)
    {
        if (time == kEnded)
            return;
        if (static_cast<uint64_t>(time - m_now) >= m_slotCount) {
            m_later.push({time, track});
            m_laterTime = m_later.top().first;
            return;
        }
        const size_t slot = Slot(time);
        m_bits[slot * m_words + track / kBitsPerWord] |= Word{1} << track % kBitsPerWord;
        m_occupied[slot / kBitsPerWord] |= Word{1} << slot % kBitsPerWord;
    }
    // The next track of the current time's slot, else the first of the next time's; none at the end.
    // Always inline: most often the next track is in the word being taken; the rest is a call.
    [[gnu::always_inline]] void NextTrack()
    {
        if (m_taking == 0 && !TakeWord()) {
            m_track = m_cursors.size();
            return;
        }
        m_track = m_word * kBitsPerWord + LowestBit(m_taking);
        m_taking &= m_taking - 1;
    }
    // The next word with tracks of the current slot, else of the next time's; false at the end.
    [[gnu::noinline]] bool TakeWord()
    {
        while (m_taking == 0) {
            if (++m_word == m_words) {
                if (!MoveOn())
                    return false;
                m_word = 0;
            }
            Word& bits = m_bits[Slot(m_now) * m_words + m_word];
            m_taking = bits;
            bits = 0;  // no track comes into the current slot while it is taken
        }
        return true;
    }
    // How far after from the first slot with a track lies, 1 to the slot count less one; 0 for none.
    size_t NextOccupied(size_t from) const
    {
        const size_t words = m_occupied.size();  // a power of two
        for (size_t ahead = 1; ahead < m_slotCount; ahead += kBitsPerWord) {
            // The next 64 slots as one word, from the two they lie in: a branch only when none has a
            // track, which the processor can foresee in most files.
            const size_t slot = (from + ahead) & (m_slotCount - 1);
            const size_t shift = slot % kBitsPerWord;
            const Word high = m_occupied[(slot / kBitsPerWord + 1) & (words - 1)];
            const Word occupied = m_occupied[slot / kBitsPerWord] >> shift | (high << 1) << (kBitsPerWord - 1 - shift);
            if (occupied != 0) {
                const size_t found = ahead + LowestBit(occupied);
                return found < m_slotCount ? found : 0;
            }
        }
        return 0;
    }
    // The current time's slot is taken: on to the next time a track waits for, on the wheel or in the
    // heap, and from the heap onto the wheel every track whose time the wheel then reaches. False
    // when no track waits.
    bool MoveOn()
    {
        const size_t slot = Slot(m_now);
        m_occupied[slot / kBitsPerWord] &= ~(Word{1} << slot % kBitsPerWord);
        const size_t ahead = NextOccupied(slot);
        int64_t next = ahead > 0 ? m_now + static_cast<int64_t>(ahead) : kEnded;
        next = std::min(next, m_laterTime);
        if (next == kEnded)
            return false;
        m_now = next;
        while (static_cast<uint64_t>(m_laterTime - m_now) < m_slotCount) {
            const auto [time, track] = m_later.top();
            m_later.pop();
            m_laterTime = m_later.empty() ? kEnded : m_later.top().first;
            Place(track, time);
        }
        return true;
    }

    std::vector<std::unique_ptr<TrackCursor>> m_cursors;
    const size_t m_words;          // per slot
    const size_t m_slotCount;      // a power of two
    std::vector<Word> m_bits;      // by slot, then by track
    std::vector<Word> m_occupied;  // a bit for each slot with a track
    // The tracks whose next event is beyond the wheel, earliest first.
    std::priority_queue<std::pair<int64_t, size_t>, std::vector<std::pair<int64_t, size_t>>, std::greater<>> m_later;
    int64_t m_laterTime = kEnded;  // the first of them, kEnded for none
    int64_t m_now = -1;            // the current time; at first the one before every event's, with no track
    size_t m_word;                 // the word of the current slot being taken
    Word m_taking = 0;             // its tracks not yet taken
    size_t m_track = 0;            // the current track, or m_cursors.size() when every track has ended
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

    // A template over the final sources, so that each event's calls are inline.
    template <typename Expected, typename Found> static std::string Streams(Expected& expected, Found& found)
    {
        for (;;) {
            const Event* wanted = expected.Next();
            const Event* got = found.Next();
            if (expected.Failed() || found.Failed())
                return Unreadable(expected, found);
            if (!Same(wanted, got))
                return Difference(wanted, got);
            if (!wanted)
                return {};
        }
    }
    // Which of the two failed.
    static std::string Unreadable(const EventSource& expected, const EventSource&)
    {
        if (expected.Failed())
            return kSourceUnreadable;
        return kResultUnreadable;
    }

    // Each channel event of the source in the track of its channel, every other event in the first.
    std::string Split(EventSource& source)
    {
        if (m_result.spans.empty())
            return TrackCounts(1);
        const unsigned window = WindowFor(m_result.spans.size());
        std::vector<std::unique_ptr<TrackCursor>> tracks;
        // Whether each track's cursor holds its next event in current.
        std::vector<char> holding;
        int trackOfChannel[MidiBytes::kChannels];
        std::fill(std::begin(trackOfChannel), std::end(trackOfChannel), -1);
        for (size_t track = 0; track < m_result.spans.size(); ++track) {
            tracks.push_back(std::make_unique<TrackCursor>(m_result, m_result.spans[track], 0, window));
            holding.push_back(tracks.back()->Next());
            if (tracks.back()->failed)
                return kResultUnreadable;
            // A channel track is known by its first event.
            const int channel = track > 0 && holding.back() ? tracks.back()->current.Channel() : -1;
            if (channel >= 0 && trackOfChannel[channel] < 0)
                trackOfChannel[channel] = static_cast<int>(track);
        }
        // The track of each status byte's events, so that an event finds it with one look-up.
        int trackOfStatus[256];
        for (int status = 0; status < 256; ++status)
            trackOfStatus[status] =
                MidiBytes::IsChannelStatus(status) ? trackOfChannel[status & MidiBytes::kChannelMask] : 0;
        for (;;) {
            const Event* wanted = source.Next();
            if (source.Failed())
                return kSourceUnreadable;
            if (!wanted)
                break;
            const int track = trackOfStatus[wanted->head & 0xFF];
            if (track < 0 || !holding[track])
                return Difference(wanted, nullptr);
            TrackCursor& found = *tracks[track];
            if (!Same(wanted, &found.current))
                return Difference(wanted, &found.current);
            holding[track] = found.Next();
            if (found.failed)
                return kResultUnreadable;
        }
        for (size_t track = 0; track < tracks.size(); ++track)
            if (holding[track])
                return Difference(nullptr, &tracks[track]->current);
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
