// ConversionCheck: track cursors that read one event at a time, the three ways their events are
// matched (same tracks, merged by time, split by channel), and the report of the first difference.
#include "ConversionCheck.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "FormatProbe.h"
#include "MidiReader.h"

namespace {

// The converters' own reading: every controller, meta event and system exclusive message as it is.
constexpr unsigned kReadFlags = GenericControllers | GenericMeta | GenericSysex;
// Longer events are compared by their length and a hash of their bytes, so memory stays bounded.
constexpr unsigned kLongestKeptEvent = 64 * 1024;
constexpr unsigned kReadPiece = 4096;
constexpr int kChannels = 16;
constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kSysex = 0xF0;
constexpr unsigned char kSysexEnd = 0xF7;
constexpr unsigned char kTextType = 0x01;  // empty, the writer's filler inside a pause too long for a delta
constexpr unsigned char kTempoType = 0x51;
constexpr unsigned kShownBytes = 12;
constexpr uint64_t kHashBasis = 14695981039346656037ull;  // FNV-1a, 64 bits
constexpr uint64_t kHashPrime = 1099511628211ull;

struct Event {
    int64_t time = 0;
    std::string bytes;  // status first; meta: FF, type, data; sysex: F0 and the body before its F7

    int Channel() const
    {
        const unsigned char status = static_cast<unsigned char>(bytes[0]);
        return status >= 0x80 && status < 0xF0 ? status & 0x0F : -1;
    }
};

using Span = std::pair<int, int>;  // a track's data: first byte and end

// "90 3C 64 at tick 480", or "no further event".
std::string Describe(const Event* event)
{
    if (!event)
        return "no further event";
    std::string text;
    for (size_t i = 0; i < event->bytes.size() && i < kShownBytes; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", static_cast<unsigned char>(event->bytes[i]));
        text += hex;
    }
    if (event->bytes.size() > kShownBytes)
        text += " ...";
    return text + " at tick " + std::to_string(event->time);
}

std::string Difference(const Event* expected, const Event* found)
{
    if (!expected && !found)
        return {};
    if (expected && found && expected->time == found->time && expected->bytes == found->bytes)
        return {};
    return "first difference: the source has " + Describe(expected) + ", the converted file " + Describe(found);
}

// The track chunks of a file, framed without reading their events. Its handle is the one every
// cursor on the file shares.
class TrackTable : public MidiReader {
public:
    explicit TrackTable(const std::string& path) : MidiReader(path.c_str(), nullptr, ReadWindowed), name(path)
    {
        flags = kReadFlags | SkipTrackEvents;
        readable = File() && ReadFile();
    }
    void Error(const char*) override { abort = true; }
    void Warning(const char*) override {}
    void OnTrackStart(int, unsigned length, int) override
    {
        spans.emplace_back(position, static_cast<int>(std::min<int64_t>(int64_t{position} + length, INT_MAX)));
    }

    const std::string name;
    bool readable = false;
    std::vector<Span> spans;
};

// One track, one event at a time, at absolute times from startTime.
class TrackCursor : public MidiReader {
public:
    TrackCursor(const std::string& path, FILE* shared, Span span, int64_t startTime)
        : MidiReader(path.c_str(), shared, ReadWindowed), end_(span.second), time_(startTime)
    {
        flags = kReadFlags;
        Seek(span.first);
    }

    // The next event into current; false at the track's end and for a damaged event (failed).
    bool Next()
    {
        kept_ = false;
        while (!kept_) {
            if (ended_ || position >= end_)
                return false;
            // The deltas are read here, not by the track loop: its pause check would end a track early.
            time_ += ReadVarLen();
            if (abort || ReadEvent(end_) <= 0 || abort) {
                failed = true;
                return false;
            }
        }
        current.time = time_;
        return true;
    }
    // The time after the last delta read, the end-of-track's included.
    int64_t Time() const { return time_; }

    void Error(const char*) override { abort = true; }
    void Warning(const char*) override {}
    void OnEndOfTrack() override { ended_ = true; }
    void OnMetaEvent(int type, unsigned length, const unsigned char* data) override
    {
        if (type == kTextType && length == 0)
            return;
        Keep({static_cast<char>(kMeta), static_cast<char>(type)});
        current.bytes.append(reinterpret_cast<const char*>(data), length);
    }
    void OnMetaInFile(int type, FILE* file, int offset, unsigned length) override
    {
        KeepFromFile({static_cast<char>(kMeta), static_cast<char>(type)}, file, offset, length, false);
    }
    void OnSysex(unsigned length, const unsigned char* data) override
    {
        // As the writer writes it: a leading F0 dropped, the body up to its first F7.
        if (length > 0 && data[0] == kSysex) {
            ++data;
            --length;
        }
        const unsigned char* bodyEnd = std::find(data, data + length, kSysexEnd);
        Keep({static_cast<char>(kSysex)});
        current.bytes.append(reinterpret_cast<const char*>(data), static_cast<size_t>(bodyEnd - data));
    }
    void OnSysexInFile(FILE* file, int offset, unsigned length) override
    {
        KeepFromFile({static_cast<char>(kSysex)}, file, offset, length, true);
    }
    void OnProgramChange(int channel, int program) override { KeepShort(0xC0 | channel, program); }
    void OnController(int channel, int controller, int value) override { KeepShort(0xB0 | channel, controller, value); }
    void OnNoteOn(int channel, int note, int velocity) override { KeepShort(0x90 | channel, note, velocity); }
    void OnNoteOff(int channel, int note, int velocity) override { KeepShort(0x80 | channel, note, velocity); }
    void OnPitchBend(int channel, int value) override { KeepShort(0xE0 | channel, value & 0x7F, value >> 7); }
    void OnPolyPressure(int channel, int note, int value) override { KeepShort(0xA0 | channel, note, value); }
    void OnChannelPressure(int channel, int value) override { KeepShort(0xD0 | channel, value); }
    void OnSongPosition(int value) override { KeepShort(0xF2, value & 0x7F, value >> 7); }
    void OnSongSelect(int song) override { KeepShort(0xF3, song); }
    void OnTuneRequest() override { KeepShort(0xF6); }
    void OnClock() override { KeepShort(0xF8); }
    void OnStart() override { KeepShort(0xFA); }
    void OnContinue() override { KeepShort(0xFB); }
    void OnStop() override { KeepShort(0xFC); }
    void OnActiveSensing() override { KeepShort(0xFE); }

    Event current;
    bool failed = false;

private:
    void Keep(std::string bytes)
    {
        current.bytes = std::move(bytes);
        kept_ = true;
    }
    // Into the kept event's own string, whose room stays from event to event: the common case costs
    // no new string.
    void KeepShort(int status, int first = -1, int second = -1)
    {
        const char bytes[] = {static_cast<char>(status), static_cast<char>(first), static_cast<char>(second)};
        current.bytes.assign(bytes, first < 0 ? 1 : second < 0 ? 2 : 3);
        kept_ = true;
    }
    // The bytes of a long event, read from the file: as they are up to kLongestKeptEvent, beyond
    // that as their length and hash.
    void KeepFromFile(std::string prefix, FILE* file, int offset, unsigned length, bool toSysexEnd)
    {
        std::string bytes;
        uint64_t hash = kHashBasis;
        unsigned counted = 0;
        bool done = std::fseek(file, offset, SEEK_SET) != 0;
        char piece[kReadPiece];
        for (unsigned read = 0; !done && read < length;) {
            const size_t got = std::fread(piece, 1, std::min<unsigned>(kReadPiece, length - read), file);
            if (got == 0)
                break;
            for (size_t i = 0; i < got && !done; ++i) {
                const unsigned char byte = static_cast<unsigned char>(piece[i]);
                if (toSysexEnd && byte == kSysexEnd) {
                    done = true;
                } else if (!(toSysexEnd && read + i == 0 && byte == kSysex)) {
                    hash = (hash ^ byte) * kHashPrime;
                    if (++counted <= kLongestKeptEvent)
                        bytes += static_cast<char>(byte);
                }
            }
            read += static_cast<unsigned>(got);
        }
        if (counted > kLongestKeptEvent)
            bytes = "#" + std::to_string(counted) + ":" + std::to_string(hash);
        Keep(prefix + bytes);
    }

    int end_;
    int64_t time_;
    bool ended_ = false;
    bool kept_ = false;
};

// A stream of events: Next gives the following one, or null at the end (or when a track failed).
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual const Event* Next() = 0;
    virtual bool Failed() const = 0;
};

// Tracks one after the other on one time line, as a single song (the split's source), with an
// event that comes first at time 0 when given (a song file's tempo).
class ChainedTracks : public EventSource {
public:
    ChainedTracks(const TrackTable& table, std::vector<Span> spans, std::string firstEvent = {})
        : table_(table), spans_(std::move(spans))
    {
        if (!firstEvent.empty()) {
            first_.bytes = std::move(firstEvent);
            pendingFirst_ = true;
        }
    }
    const Event* Next() override
    {
        if (pendingFirst_) {
            pendingFirst_ = false;
            return &first_;
        }
        for (;;) {
            if (cursor_ && cursor_->Next())
                return &cursor_->current;
            if (cursor_ && cursor_->failed) {
                failed_ = true;
                return nullptr;
            }
            if (next_ == spans_.size())
                return nullptr;
            const int64_t start = cursor_ ? cursor_->Time() : 0;
            cursor_ = std::make_unique<TrackCursor>(table_.name, table_.File(), spans_[next_++], start);
        }
    }
    bool Failed() const override { return failed_; }

private:
    const TrackTable& table_;
    std::vector<Span> spans_;
    size_t next_ = 0;
    std::unique_ptr<TrackCursor> cursor_;
    Event first_;
    bool pendingFirst_ = false;
    bool failed_ = false;
};

// Every track at once, merged by time; on equal times the lower track first. The cursors that hold
// an event wait in a heap by (time, track), so a file of many tracks costs a few steps per event.
class MergedTracks : public EventSource {
public:
    explicit MergedTracks(const TrackTable& table)
    {
        for (const Span& span : table.spans) {
            cursors_.push_back(std::make_unique<TrackCursor>(table.name, table.File(), span, 0));
            Advance(static_cast<int>(cursors_.size()) - 1);
        }
    }
    const Event* Next() override
    {
        if (taken_ >= 0)
            Advance(taken_);
        if (waiting_.empty())
            return nullptr;
        taken_ = waiting_.top().second;
        waiting_.pop();
        return &cursors_[taken_]->current;
    }
    bool Failed() const override { return failed_; }

private:
    using Waiting = std::pair<int64_t, int>;  // the time of a cursor's event, the cursor

    void Advance(int track)
    {
        TrackCursor& cursor = *cursors_[track];
        if (cursor.Next())
            waiting_.emplace(cursor.current.time, track);
        failed_ = failed_ || cursor.failed;
    }

    std::vector<std::unique_ptr<TrackCursor>> cursors_;
    std::priority_queue<Waiting, std::vector<Waiting>, std::greater<Waiting>> waiting_;
    int taken_ = -1;
    bool failed_ = false;
};

class Comparison {
public:
    Comparison(const TrackTable& source, const std::string& result) : source_(source), result_(result) {}

    // The first difference, or why the files cannot be compared; empty when they match.
    std::string InPlace(int sourceFormat, int targetFormat)
    {
        if (std::string refused = Refusal(targetFormat); !refused.empty())
            return refused;
        if (sourceFormat == kFormat1) {
            if (!SameTrackCount(1))
                return TrackCounts(1);
            MergedTracks merged(source_);
            ChainedTracks found = ResultTrack(0);
            return Streams(merged, found);
        }
        if (targetFormat == kFormat1) {
            ChainedTracks song(source_, source_.spans);
            return Split(song);
        }
        if (!SameTrackCount(source_.spans.size()))
            return TrackCounts(source_.spans.size());
        for (size_t track = 0; track < source_.spans.size(); ++track) {
            ChainedTracks expected(source_, {source_.spans[track]});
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
        if (song < 1 || static_cast<size_t>(song) > source_.spans.size())
            return "the source has no song " + std::to_string(song);
        // Every song file begins with the default tempo at time 0.
        const unsigned tempo = MidiReader::kDefaultTempo;
        const std::string tempoEvent = {static_cast<char>(kMeta), static_cast<char>(kTempoType),
                                        static_cast<char>(tempo >> 16), static_cast<char>(tempo >> 8),
                                        static_cast<char>(tempo)};
        ChainedTracks songTrack(source_, {source_.spans[song - 1]}, tempoEvent);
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
        if (!source_.readable)
            return "the source cannot be read again";
        if (!result_.readable)
            return "the converted file cannot be read";
        if (result_.format != targetFormat)
            return "the converted file is of format " + std::to_string(result_.format);
        return {};
    }
    bool SameTrackCount(size_t count) const { return result_.spans.size() == count; }
    std::string TrackCounts(size_t expected) const
    {
        return "the converted file has " + std::to_string(result_.spans.size()) + " tracks instead of " +
               std::to_string(expected);
    }
    ChainedTracks ResultTrack(size_t track) { return ChainedTracks(result_, {result_.spans[track]}); }

    static std::string Streams(EventSource& expected, EventSource& found)
    {
        for (;;) {
            const Event* wanted = expected.Next();
            const Event* got = found.Next();
            if (std::string unreadable = Unreadable(expected, found); !unreadable.empty())
                return unreadable;
            if (std::string difference = Difference(wanted, got); !difference.empty() || !wanted)
                return difference;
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
        if (result_.spans.empty())
            return TrackCounts(1);
        std::vector<std::unique_ptr<ChainedTracks>> tracks;
        std::vector<const Event*> next;
        int trackOfChannel[kChannels];
        std::fill(std::begin(trackOfChannel), std::end(trackOfChannel), -1);
        for (size_t track = 0; track < result_.spans.size(); ++track) {
            tracks.push_back(std::make_unique<ChainedTracks>(result_, std::vector<Span>{result_.spans[track]}));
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
            if (std::string difference = Difference(wanted, next[track]); !difference.empty())
                return difference;
            next[track] = tracks[track]->Next();
            if (tracks[track]->Failed())
                return "the converted file cannot be read to its end";
        }
        for (const Event* left : next)
            if (left)
                return Difference(nullptr, left);
        return {};
    }

    const TrackTable& source_;
    TrackTable result_;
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

std::vector<ConversionCheck> ConversionCheck::Songs(const std::string& source, const std::vector<std::string>& songFiles,
                                                    int targetFormat)
{
    // The source's tracks are framed once for all its songs.
    const TrackTable sourceTable(source);
    std::vector<ConversionCheck> checks;
    for (size_t song = 0; song < songFiles.size(); ++song)
        checks.push_back(
            ConversionCheck(Comparison(sourceTable, songFiles[song]).Song(static_cast<int>(song) + 1, targetFormat)));
    return checks;
}
