// The verified conversion's reading: a file's track chunks, and a cursor that reads one track an event
// at a time into a value that two files' events are compared by, with no copy of the common events.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/MidiBytes.h"
#include "engine/MidiReader.h"

namespace conversion_check {

using namespace MidiBytes;

enum class StatusForm;
struct BatchRun;

// Longer events are compared by their length and a hash of their bytes, so memory stays bounded.
constexpr unsigned kLongestKeptEvent = 64 * 1024;
constexpr unsigned kShownBytes = 12;

// One event at its absolute time. A short event is whole in head; a meta event or system exclusive
// message has its kind in head and its bytes in data (in its cursor's window or copy, valid until the
// cursor reads on), or, beyond kLongestKeptEvent, only their hash and the first of them.
struct Event {
    int64_t time = 0;
    // Short: status, data bytes, their count from the status on in the top byte. Meta: FF and the
    // type. System exclusive: F0 (its body as the writer writes it: no leading F0, up to its first F7).
    uint32_t head = 0;
    uint32_t length = 0;
    const unsigned char* data = nullptr;
    uint64_t hash = 0;
    unsigned char lead[kShownBytes] = {};  // a hashed event's first bytes, for the report

    int Channel() const
    {
        const unsigned status = head & 0xFF;
        return IsChannelStatus(static_cast<int>(status)) ? static_cast<int>(status & kChannelMask) : -1;
    }
};

// A meta event or system exclusive message: its bytes are not in the head.
inline bool IsLong(uint32_t head)
{
    const uint32_t status = head & 0xFF;
    return status == kMeta || status == kSysex;
}
// Two long events of the same head.
bool SameLongEvents(const Event& a, const Event& b);
// Inline: called once per event, and most are short.
inline bool Same(const Event& a, const Event& b)
{
    return a.time == b.time && a.head == b.head && (!IsLong(a.head) || SameLongEvents(a, b));
}
// "90 3C 64 at tick 480", or "no further event".
std::string Describe(const Event* event);
// A meta event as a cursor gives it: a song file's leading tempo, say. data must outlive the event.
Event MetaEvent(int type, const unsigned char* data, unsigned length);

using Span = std::pair<int, int>;  // a track's data: first byte and end

// The track chunks of a file, framed without reading their events. Its handle is the one every
// cursor on the file shares.
class TrackTable : public MidiReader {
public:
    explicit TrackTable(const std::string& path);
    void Error(const char*) override { abort = true; }
    void Warning(const char*) override {}
    void OnTrackStart(int, unsigned length, int) override;

    const std::string name;
    bool readable = false;
    std::vector<Span> spans;
};

// True when the bytes of result's span are prefix, then the bytes of source's span: then both give
// the same events. Reads both through the tables' handles, a piece at a time.
bool SameTrackBytes(const TrackTable& source, Span sourceSpan, const TrackTable& result, Span resultSpan,
                    const unsigned char* prefix, unsigned prefixLength);

// One track, one event at a time, at absolute times from startTime. Its window is at most
// windowLimit bytes, and no larger than the track needs: many cursors on one handle each read on
// their own, so a larger window costs fewer seeks.
class TrackCursor final : public MidiReader {
public:
    TrackCursor(const TrackTable& table, Span span, int64_t startTime, unsigned windowLimit);

    // The next event into current; false at the track's end and for a damaged event (failed). Inline:
    // it is called once per event, and most events come from the batch decoded ahead.
    bool Next()
    {
        if (m_taken < m_batched) {
            const Decoded& next = m_batch[m_taken++];
            current.time = m_batchStart + next.time;
            current.head = next.head;
            return true;
        }
        return ReadOn();
    }
    // The time after the last delta read, the end-of-track's included.
    int64_t Time() const { return m_time; }
    // The time of the event after current where it is decoded already, else kNotDecoded; then the
    // next Next is sure to give it.
    static constexpr int64_t kNotDecoded = -1;
    int64_t TimeAfter() const { return m_taken < m_batched ? m_batchStart + m_batch[m_taken].time : kNotDecoded; }

    void Error(const char*) override { abort = true; }
    void Warning(const char*) override {}
    void OnEndOfTrack() override { m_ended = true; }
    void OnMetaEvent(int type, unsigned length, const unsigned char* data) override;
    void OnMetaInFile(int type, FILE* file, int offset, unsigned length) override;
    void OnSysex(unsigned length, const unsigned char* data) override;
    void OnSysexInFile(FILE* file, int offset, unsigned length) override;
    void OnProgramChange(int channel, int program) override { KeepShort(kProgramChange | channel, program); }
    void OnController(int channel, int controller, int value) override
    {
        KeepShort(kController | channel, controller, value);
    }
    void OnNoteOn(int channel, int note, int velocity) override { KeepShort(kNoteOn | channel, note, velocity); }
    void OnNoteOff(int channel, int note, int velocity) override { KeepShort(kNoteOff | channel, note, velocity); }
    void OnPitchBend(int channel, int value) override { KeepShort(kPitchBend | channel, value & 0x7F, value >> 7); }
    void OnPolyPressure(int channel, int note, int value) override { KeepShort(kPolyPressure | channel, note, value); }
    void OnChannelPressure(int channel, int value) override { KeepShort(kChannelPressure | channel, value); }
    void OnSongPosition(int value) override { KeepShort(kSongPosition, value & 0x7F, value >> 7); }
    void OnSongSelect(int song) override { KeepShort(kSongSelect, song); }
    void OnTuneRequest() override { KeepShort(kTuneRequest); }
    void OnClock() override { KeepShort(kClock); }
    void OnStart() override { KeepShort(kStart); }
    void OnContinue() override { KeepShort(kContinue); }
    void OnStop() override { KeepShort(kStop); }
    void OnActiveSensing() override { KeepShort(kActiveSensing); }

    // The event, the failure and the batch's count and start on one cache line: a merge of many
    // cursors touches these for each event, the rest of a cursor once a batch.
    alignas(64) Event current;
    bool failed = false;

private:
    unsigned char m_taken = 0;
    unsigned char m_batched = 0;
    int64_t m_batchStart = 0;  // the time before the batch's first delta

    // A short event decoded ahead, at its time after the batch's start.
    struct Decoded {
        uint32_t time;
        uint32_t head;
    };
    // Enough that one cursor's state and window stay in the caches for a while in a merge of many
    // (16 measured about a tenth slower than 32, 32 a few hundredths slower than 64); with deltas up
    // to kLargestDelta, its times fit in 32 bits.
    static constexpr unsigned kBatch = 64;
    static constexpr uint32_t kLargestDelta = 0x03FFFFFF;  // larger ones are read one at a time
    static_assert(uint64_t{kBatch} * kLargestDelta <= UINT32_MAX, "a batch's times fit in 32 bits");

    // Next once the batch is taken: a new batch, or one event read by the reader.
    bool ReadOn();
    bool ReadOneEvent();
    // The fewest bytes a system exclusive message's framing looks at without moving the window:
    // its length's bytes and more.
    static constexpr unsigned kShortestPeek = 16;
    void DecodeBatch();
    template <StatusForm form> bool DecodeRun(BatchRun& run);
    void UseWindow(unsigned size);
    void KeepShort(unsigned status)
    {
        current.head = status | 1u << 24;
        m_kept = true;
    }
    void KeepShort(unsigned status, int first)
    {
        current.head = status | static_cast<unsigned>(first & 0xFF) << 8 | 2u << 24;
        m_kept = true;
    }
    void KeepShort(unsigned status, int first, int second)
    {
        current.head =
            status | static_cast<unsigned>(first & 0xFF) << 8 | static_cast<unsigned>(second & 0xFF) << 16 | 3u << 24;
        m_kept = true;
    }
    void KeepLong(uint32_t head, const unsigned char* data, unsigned length);
    void KeepFromFile(uint32_t head, FILE* file, int offset, unsigned length, bool toSysexEnd);

    int m_end;
    int64_t m_time;
    bool m_ended = false;
    bool m_kept = false;
    std::unique_ptr<unsigned char[]> m_window;
    std::vector<unsigned char> m_copy;  // a long event read from the file, kept for the comparison
    Decoded m_batch[kBatch];
};

}  // namespace conversion_check
