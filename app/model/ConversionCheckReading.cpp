// The verified conversion's reading: framing, the track cursor and its event values, their comparison
// and their description in a report.
#include "app/model/ConversionCheckReading.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace conversion_check {

namespace {

// The converters' own reading: every controller, meta event and system exclusive message as it is.
constexpr unsigned kReadFlags = GenericControllers | GenericMeta | GenericSysex;
constexpr unsigned kReadPiece = 4096;
constexpr uint64_t kHashBasis = 14695981039346656037ull;  // FNV-1a, 64 bits
constexpr uint64_t kHashPrime = 1099511628211ull;

uint32_t LongHead(unsigned status, int type = 0)
{
    return status | static_cast<uint32_t>(type & 0xFF) << 8;
}

uint64_t Hash(uint64_t hash, const unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * kHashPrime;
    return hash;
}

}  // namespace

bool SameLongEvents(const Event& a, const Event& b)
{
    // Equal lengths: both hashed or both with their bytes.
    return a.length == b.length && a.hash == b.hash &&
           (a.length == 0 || a.length > kLongestKeptEvent || std::memcmp(a.data, b.data, a.length) == 0);
}

std::string Describe(const Event* event)
{
    if (!event)
        return "no further event";
    unsigned char bytes[kShownBytes + 2];
    unsigned count = 0;
    unsigned total = 0;
    if (!IsLong(event->head)) {
        total = event->head >> 24;
        for (; count < total; ++count)
            bytes[count] = static_cast<unsigned char>(event->head >> (8 * count));
    } else {
        bytes[count++] = static_cast<unsigned char>(event->head);
        if ((event->head & 0xFF) == kMeta)
            bytes[count++] = static_cast<unsigned char>(event->head >> 8);
        total = count + event->length;
        const unsigned char* data = event->data ? event->data : event->lead;
        const unsigned shown = std::min(event->length, std::min<unsigned>(kShownBytes, sizeof event->lead));
        for (unsigned i = 0; i < shown && count < kShownBytes; ++i)
            bytes[count++] = data[i];
    }
    std::string text;
    for (unsigned i = 0; i < count && i < kShownBytes; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += hex;
    }
    if (total > kShownBytes)
        text += " ...";
    return text + " at tick " + std::to_string(event->time);
}

Event MetaEvent(int type, const unsigned char* data, unsigned length)
{
    Event event;
    event.head = LongHead(kMeta, type);
    event.data = data;
    event.length = length;
    return event;
}

TrackTable::TrackTable(const std::string& path) : MidiReader(path.c_str(), nullptr, ReadWindowed), name(path)
{
    flags = kReadFlags | SkipTrackEvents;
    readable = File() && ReadFile();
}

void TrackTable::OnTrackStart(int, unsigned length, int)
{
    spans.emplace_back(position, static_cast<int>(std::min<int64_t>(int64_t{position} + length, INT_MAX)));
}

namespace {

constexpr size_t kComparedPiece = 64 * 1024;

// count bytes of file from offset into bytes; false when it holds fewer. The handle is shared with
// the file's cursors, which find their own place again before they read.
bool ReadAt(FILE* file, int64_t offset, unsigned char* bytes, size_t count)
{
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

}  // namespace

bool SameTrackBytes(const TrackTable& source, Span sourceSpan, const TrackTable& result, Span resultSpan,
                    const unsigned char* prefix, unsigned prefixLength)
{
    const int64_t length = int64_t{sourceSpan.second} - sourceSpan.first;
    if (int64_t{resultSpan.second} - resultSpan.first != length + prefixLength)
        return false;
    FILE* const sourceFile = source.File();
    FILE* const resultFile = result.File();
    if (!sourceFile || !resultFile)
        return false;
    // Pieces no larger than the track: the checks of many small songs allocate little each.
    const size_t pieceSize = static_cast<size_t>(std::clamp<int64_t>(length, 1, kComparedPiece));
    const std::unique_ptr<unsigned char[]> expected(new unsigned char[pieceSize]);
    const std::unique_ptr<unsigned char[]> found(new unsigned char[std::max<size_t>(pieceSize, prefixLength)]);
    if (prefixLength > 0 && (!ReadAt(resultFile, resultSpan.first, found.get(), prefixLength) ||
                             std::memcmp(found.get(), prefix, prefixLength) != 0))
        return false;
    for (int64_t done = 0; done < length;) {
        const size_t piece = static_cast<size_t>(std::min<int64_t>(length - done, static_cast<int64_t>(pieceSize)));
        if (!ReadAt(sourceFile, sourceSpan.first + done, expected.get(), piece) ||
            !ReadAt(resultFile, resultSpan.first + prefixLength + done, found.get(), piece) ||
            std::memcmp(expected.get(), found.get(), piece) != 0)
            return false;
        done += static_cast<int64_t>(piece);
    }
    return true;
}

TrackCursor::TrackCursor(const TrackTable& table, Span span, int64_t startTime, unsigned windowLimit)
    : MidiReader(table.name.c_str(), table.File(), ReadWindowed), m_end(span.second), m_time(startTime)
{
    flags = kReadFlags;
    // Room for the whole track and the next chunk's header, when that is less than the limit.
    const int64_t needed = int64_t{span.second} - span.first + 8;
    UseWindow(static_cast<unsigned>(std::min<int64_t>(windowLimit, std::max<int64_t>(needed, kWindowSize))));
    Seek(span.first);
}

bool TrackCursor::ReadOn()
{
    m_taken = 0;
    m_batched = 0;
    if (m_ended || position >= m_end)
        return false;
    if (!abort) {
        DecodeBatch();
        if (m_batched > 0)
            return Next();
    }
    m_kept = false;
    while (!m_kept) {
        if (m_ended || position >= m_end)
            return false;
        // The deltas are read here, not by the track loop: its pause check would end a track early.
        m_time += ReadVarLen();
        if (abort || !ReadOneEvent() || abort) {
            failed = true;
            return false;
        }
    }
    current.time = m_time;
    return true;
}

// One event through the reader. A system exclusive message is framed on a peek of as many bytes as
// the window holds from the message on, which moves the window there (a copy of what it keeps and a
// read of the rest) for every message. Seen as ending where it ends now, the window has them in
// place; the framing and the event are the same either way (beyond that end, the message's bytes
// are read from the file, as those of a message longer than the window are).
bool TrackCursor::ReadOneEvent()
{
    const int64_t held = int64_t{windowOffset} + windowLength - position;
    const int status = position >= windowOffset && held > 0 ? buffer[position - windowOffset] : -1;
    if (status != kSysex && status != kSysexEnd)
        return ReadEvent(m_end) > 0;
    const unsigned whole = bufferSize;
    // The peek starts after the status byte.
    bufferSize = static_cast<unsigned>(std::clamp<int64_t>(held - 1, std::min(kShortestPeek, whole), whole));
    const bool read = ReadEvent(m_end) > 0;
    bufferSize = whole;
    return read;
}

// How the events of a batch give their status: each its own byte, each under running status, or
// either. A loop for one form has no dependence on whether the byte after the delta is a status.
enum class StatusForm { Given, Running, Either };

// A batch being decoded, in registers.
struct BatchRun {
    const unsigned char* at;
    const unsigned char* stop;
    int running;
    uint32_t time;
    unsigned batched;
};

// Decodes while each event is common and of form: true when it stopped at one of another form,
// which a loop for either form then goes on from.
template <StatusForm form> [[gnu::always_inline]] inline bool TrackCursor::DecodeRun(BatchRun& run)
{
    while (run.batched < kBatch && run.at < run.stop) {
        unsigned delta = run.at[0];
        unsigned size = 1;
        if (delta & 0x80) {
            delta &= 0x7F;
            unsigned byte;
            do {
                byte = run.at[size++];
                delta = delta << 7 | (byte & 0x7F);
            } while ((byte & 0x80) && size < 4);
        }
        if (delta > kLargestDelta)
            return false;
        const unsigned char* event = run.at + size;
        int statusBytes;
        int status;
        if constexpr (form == StatusForm::Given) {
            if (!(event[0] & kStatusBit))
                return true;
            statusBytes = 1;
            status = event[0];
        } else if constexpr (form == StatusForm::Running) {
            if (event[0] & kStatusBit)
                return true;
            statusBytes = 0;
            status = run.running;
        } else {
            statusBytes = event[0] >> 7;  // 0 under running status
            status = EventStatus(event[0], run.running);
        }
        const unsigned count = ChannelDataBytes(status);
        const unsigned data0 = event[statusBytes];
        const unsigned data1 = count == 2 ? event[statusBytes + 1] : 0;
        if (!IsChannelStatus(status) || ((data0 | data1) & kStatusBit))
            return false;
        run.running = status;
        run.at = event + statusBytes + count;
        // A note-on of velocity 0 is a note-off (9n less 1 in the kind's digit), with no branch: note-ons
        // and note-offs come in no order the processor could foresee.
        const unsigned silentNoteOn = static_cast<unsigned>((status & kMessageMask) == kNoteOn) & (data1 == 0);
        status -= static_cast<int>(silentNoteOn << 4);
        run.time += delta;
        m_batch[run.batched++] = {run.time,
                                  static_cast<unsigned>(status) | data0 << 8 | data1 << 16 | (count + 1) << 24};
    }
    return false;
}

// Up to kBatch events while each is a delta of at most kLargestDelta and a channel message with
// sound data bytes, wholly in the window, decoded as the reader would give them (a note-on of
// velocity 0 as a note-off); the first other event is left to the reader. The first event's form
// picks the loop, until an event of the other form.
void TrackCursor::DecodeBatch()
{
    constexpr unsigned kLongest = 4 + 3;  // the longest delta, a status and two data bytes
    const uint64_t from = static_cast<unsigned>(position - windowOffset);
    if (from + kLongest > windowLength)
        return;
    // Each event starts before the track's end, its longest form inside the window.
    const unsigned char* const at = buffer + from;
    const unsigned char* const stop =
        buffer + std::min<int64_t>(windowLength - kLongest + 1, int64_t{m_end} - windowOffset);
    BatchRun run{at, stop, runningStatus, 0, 0};
    unsigned deltaSize = 1;
    while (deltaSize < 4 && (at[deltaSize - 1] & 0x80))
        ++deltaSize;
    const bool otherForm =
        at[deltaSize] & kStatusBit ? DecodeRun<StatusForm::Given>(run) : DecodeRun<StatusForm::Running>(run);
    if (otherForm)
        DecodeRun<StatusForm::Either>(run);
    if (run.batched > 0) {
        position = windowOffset + static_cast<int>(run.at - buffer);
        runningStatus = run.running;
        m_batchStart = m_time;
        m_time += run.time;
        m_batched = static_cast<unsigned char>(run.batched);
    }
}

// The stream's own window replaced by one of size bytes; the stream's stays when there is no room.
void TrackCursor::UseWindow(unsigned size)
{
    if (size <= BufferSize())
        return;
    m_window.reset(new (std::nothrow) unsigned char[size]);
    if (!m_window)
        return;
    if (ownsBuffer)
        delete[] buffer;
    buffer = m_window.get();
    bufferSize = size;
    ownsBuffer = false;
    windowLength = 0;
    windowOffset = 0;
}

void TrackCursor::OnMetaEvent(int type, unsigned length, const unsigned char* data)
{
    if (type == kMetaText && length == 0)
        return;  // the writer's filler inside a pause too long for a delta
    KeepLong(LongHead(kMeta, type), data, length);
}

void TrackCursor::OnMetaInFile(int type, FILE* file, int offset, unsigned length)
{
    KeepFromFile(LongHead(kMeta, type), file, offset, length, false);
}

void TrackCursor::OnSysex(unsigned length, const unsigned char* data)
{
    // As the writer writes it: a leading F0 dropped, the body up to its first F7.
    if (length > 0 && data[0] == kSysex) {
        ++data;
        --length;
    }
    const void* end = length > 0 ? std::memchr(data, kSysexEnd, length) : nullptr;
    KeepLong(LongHead(kSysex), data,
             end ? static_cast<unsigned>(static_cast<const unsigned char*>(end) - data) : length);
}

void TrackCursor::OnSysexInFile(FILE* file, int offset, unsigned length)
{
    KeepFromFile(LongHead(kSysex), file, offset, length, true);
}

// The bytes where they are, or, beyond kLongestKeptEvent, their hash and the first of them.
void TrackCursor::KeepLong(uint32_t head, const unsigned char* data, unsigned length)
{
    current.head = head;
    current.length = length;
    current.hash = 0;
    current.data = data;
    if (length > kLongestKeptEvent) {
        current.hash = Hash(kHashBasis, data, length);
        std::memcpy(current.lead, data, kShownBytes);
        current.data = nullptr;
    }
    m_kept = true;
}

// An event larger than the window, read from the file in pieces: into the cursor's copy up to
// kLongestKeptEvent, beyond that hashed, as KeepLong would keep it.
void TrackCursor::KeepFromFile(uint32_t head, FILE* file, int offset, unsigned length, bool toSysexEnd)
{
    m_copy.clear();
    uint64_t hash = kHashBasis;
    unsigned counted = 0;
    bool done = std::fseek(file, offset, SEEK_SET) != 0;
    unsigned char piece[kReadPiece];
    for (unsigned read = 0; !done && read < length;) {
        const size_t got = std::fread(piece, 1, std::min<unsigned>(kReadPiece, length - read), file);
        if (got == 0)
            break;
        size_t first = toSysexEnd && read == 0 && piece[0] == kSysex ? 1 : 0;
        size_t last = got;
        if (toSysexEnd) {
            if (const void* end = std::memchr(piece + first, kSysexEnd, got - first)) {
                last = static_cast<size_t>(static_cast<const unsigned char*>(end) - piece);
                done = true;
            }
        }
        const size_t count = last - first;
        if (counted < kShownBytes)
            std::memcpy(current.lead + counted, piece + first, std::min<size_t>(count, kShownBytes - counted));
        if (counted + count <= kLongestKeptEvent)
            m_copy.insert(m_copy.end(), piece + first, piece + last);
        hash = Hash(hash, piece + first, count);
        counted += static_cast<unsigned>(count);
        read += static_cast<unsigned>(got);
    }
    current.head = head;
    current.length = counted;
    current.hash = counted > kLongestKeptEvent ? hash : 0;
    current.data = counted > kLongestKeptEvent ? nullptr : m_copy.data();
    m_kept = true;
}

}  // namespace conversion_check
