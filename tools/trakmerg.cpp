// The trakmerg command-line tool: merges the tracks of a format 1 MIDI file into a format 0 file.
#include "converters/ConverterEntries.h"
#include "converters/common/AtomicOutput.h"

int main(int argc, char** argv)
{
    // Interrupted, a tool leaves no temporary beside its output.
    AtomicOutput::RemoveTemporariesOnSignals();
    return trakmerg_main(argc, argv);
}
