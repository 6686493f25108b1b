// Fuzz target: songsplt (format 2 to 0) on a fuzzed source file, called as the driver calls it: one
// song after another, and, for every other length, side by side however short the file.
#include "app/model/FormatProbe.h"
#include "converters/ConverterEntries.h"
#include "converters/songsplt/SongsSideBySide.h"
#include "fuzz/ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ConversionPromise songs{kFormat2, kFormat0, nullptr};
    songsSideBySideFrom = size % 2 == 0 ? 0 : INT64_MAX;
    FuzzConverter(songsplt_main, {"songsplt", "-q", "-prefix", "song", kSourceArgument}, songs, data, size);
    return 0;
}
