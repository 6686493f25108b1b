// Fuzz target: songsplt (format 2 to 0) on a fuzzed source file, called as the driver calls it.
#include "ConverterEntries.h"
#include "ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzConverter(songsplt_main, {"songsplt", "-q", "-prefix", "song", kSourceArgument}, data, size);
    return 0;
}
