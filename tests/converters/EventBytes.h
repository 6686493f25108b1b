// Event bytes the converter tests build their sources and expected outputs from.
#pragma once

#include <cstdint>

#include "tests/support/SmfBuilder.h"

// FF 51 03 07 A1 20: 500000 microseconds per quarter note.
inline const Bytes kTempoEvent = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};

// The event's bytes after its delta.
inline Bytes Event(uint32_t delta, const Bytes& event)
{
    return Concat({VarLen(delta), event});
}
