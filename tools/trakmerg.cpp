// The trakmerg command-line tool: merges the tracks of a format 1 MIDI file into a format 0 file.
#include "ConverterEntries.h"

int main(int argc, char** argv)
{
    return trakmerg_main(argc, argv);
}
