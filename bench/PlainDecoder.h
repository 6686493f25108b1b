// The yardstick of the reader: a plain decoder of a Standard MIDI File held in memory. It walks the
// same events as the reader (deltas, running status, channel, system, system exclusive and meta
// events) without callbacks, windows or checks beyond staying inside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlainDecoding {
    uint64_t events = 0;
    uint64_t sum = 0;  // of every decoded number, so that no decoding can be left out
};

// Decodes every track chunk of the size bytes at data.
PlainDecoding DecodePlain(const unsigned char* data, size_t size);
