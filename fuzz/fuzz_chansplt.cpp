// Fuzz target: chansplt (format 0 to 1) on a fuzzed source file; and its reader's quick runs, which
// write the common channel messages straight into their tracks, split it into the very bytes its
// callbacks write event by event.
#include <string>

#include "app/model/FormatProbe.h"
#include "converters/ConverterEntries.h"
#include "fuzz/ConverterFuzzing.h"
#include "fuzz/FuzzWorkspace.h"
#include "tests/converters/ChanSplitRun.h"
#include "tests/support/SmfBuilder.h"

namespace {

// The source split as chansplt splits it, into a file of the workspace.
Bytes Split(const std::string& source, bool quickRuns)
{
    const char* output = quickRuns ? "quick.mid" : "callbacks.mid";
    SplitWithReader(source, output, quickRuns);
    return SmfBuilder::ReadFileBytes(output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzConverter(chansplt_main, {"chansplt", kSourceArgument, "out.mid"}, {kFormat0, kFormat1, "out.mid"}, data, size);
    FuzzWorkspace::Run run(FuzzWorkspace::Get(), data, size);
    Require(Split(run.Input(), true) == Split(run.Input(), false),
            "chansplt's quick runs split the source differently from its callbacks");
    return 0;
}
