// The songpack command-line tool: runs the converter's entry on the command line.
#include "converters/ConverterEntries.h"
#include "converters/common/AtomicOutput.h"

int main(int argc, char** argv)
{
    // Interrupted, a tool leaves no temporary beside its output.
    AtomicOutput::RemoveTemporariesOnSignals();
    return songpack_main(argc, argv);
}
