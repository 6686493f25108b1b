// Fuzz target: the format probe and the readability check on a fuzzed file, and the agreement of
// their answers.
#include "app/model/FormatProbe.h"
#include "fuzz/FuzzWorkspace.h"
#include "tests/support/OpenFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkspace::Run run(FuzzWorkspace::Get(), data, size);
    const int openBefore = OpenFileCount();

    const int header = ProbeFormat(run.Input(), false);
    const int checked = ProbeFormat(run.Input(), true);
    const bool readable = IsReadable(run.Input());
    const int tracks = ProbeTrackCount(run.Input());

    Require(OpenFileCount() == openBefore, "the probe left a file open");
    Require(header >= kNotMidi && header <= kFormat2, "header probe outside -1 to 2");
    // The full read only adds a verdict on the tracks to the header's.
    Require(header == kNotMidi ? checked == kNotMidi : checked == header || checked == kFormatError,
            "checked probe disagrees with the header probe");
    Require(readable == (checked != kNotMidi && checked != kFormatError),
            "readability check disagrees with the checked probe");
    Require(header != kNotMidi || tracks == 0, "track count without a valid header");
    Require(tracks >= 0 && tracks <= 0xFFFF, "track count outside the header's 16 bits");
    Require(run.InputUnchanged(), "the probe changed the file");
    return 0;
}
