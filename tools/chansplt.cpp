// The chansplt command-line tool: runs the converter's entry on the command line.
#include "ConverterEntries.h"

int main(int argc, char** argv)
{
    return chansplt_main(argc, argv);
}
