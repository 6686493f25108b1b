// The plain in-memory decoder the reader's benchmarks compare with.
#include "bench/PlainDecoder.h"

namespace {

// Walks the chunks of the buffer in order and decodes those tagged MTrk, adding events and decoded
// numbers to one PlainDecoding that the tracks share. DecodePlain cuts each chunk to the bytes
// present, and DecodeTrack and VarLen move a pointer forward within that range. A damaged or
// cut-off track ends only its own decoding; the walk goes on with the next chunk.
constexpr size_t kChunkHeader = 8;  // tag and length
constexpr size_t kHeaderChunkStart = 0;

// Most significant byte first. Each shifted byte is widened beforehand, since 0x80 or more shifted
// by 24 would overflow int.
uint32_t Big32(const unsigned char* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// A variable-length quantity of at most 4 bytes, not past end.
uint32_t VarLen(const unsigned char*& at, const unsigned char* end)
{
    // Seven bits per byte, highest group first: 0x81 0x48 gives 1 << 7 | 0x48 = 200.
    uint32_t value = 0;
    for (int size = 0; size < 4 && at < end; ++size) {
        unsigned byte = *at++;
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    return value;
}

// The data bytes of a system common or real-time status.
size_t SystemDataBytes(unsigned status)
{
    return status == 0xF2 ? 2 : status == 0xF3 ? 1 : 0;
}

void DecodeTrack(const unsigned char* at, const unsigned char* end, PlainDecoding& result)
{
    // Zero means that no channel status has been seen in this track yet.
    unsigned runningStatus = 0;
    while (at < end) {
        result.sum += VarLen(at, end);
        if (at >= end)
            break;
        unsigned status = *at;
        if (status < 0x80) {
            if (runningStatus == 0)
                return;  // a data byte without a status: the track is damaged
            status = runningStatus;
        } else {
            ++at;
        }
        ++result.events;
        if (status < 0xF0) {
            runningStatus = status;
            // The mask matches 0xC0 to 0xDF, program change and channel pressure, which carry one
            // data byte.
            size_t count = (status & 0xE0) == 0xC0 ? 1 : 2;
            if (static_cast<size_t>(end - at) < count)
                return;
            // The first byte holds the low seven bits: 0x00 0x40 gives 8192.
            unsigned value = count == 2 ? at[0] | at[1] << 7 : at[0];
            result.sum += (status & 0x0F) + value + (status >> 4);
            at += count;
        } else if (status == 0xFF) {
            if (at >= end)
                return;
            result.sum += *at++;
            uint32_t length = VarLen(at, end);
            // Compared with the bytes left, because at + length could already point outside the
            // buffer.
            if (static_cast<size_t>(end - at) < length)
                return;
            result.sum += length;
            at += length;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t length = VarLen(at, end);
            if (static_cast<size_t>(end - at) < length)
                return;
            result.sum += length;
            at += length;
        } else {
            size_t count = SystemDataBytes(status);
            if (static_cast<size_t>(end - at) < count)
                return;
            result.sum += status;
            at += count;
        }
    }
}

}  // namespace

PlainDecoding DecodePlain(const unsigned char* data, size_t size)
{
    PlainDecoding result;
    size_t offset = kHeaderChunkStart;
    // The clamp below keeps offset from passing size, so this unsigned subtraction cannot wrap.
    while (size - offset >= kChunkHeader) {
        const unsigned char* chunk = data + offset;
        size_t length = Big32(chunk + 4);
        size_t body = offset + kChunkHeader;
        size_t available = size - body;
        if (length > available)
            length = available;
        if (chunk[0] == 'M' && chunk[1] == 'T' && chunk[2] == 'r' && chunk[3] == 'k')
            DecodeTrack(data + body, data + body + length, result);
        offset = body + length;
    }
    return result;
}
