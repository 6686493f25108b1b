// The messages several converters share, on the streams they belong to.
#include "ConverterReports.h"

#include <cstdio>

void ReportOpenFailure(const char* path)
{
    std::perror(path);
}

void ReportCannotCreate(const char* path)
{
    std::fprintf(stderr, "cannot create %s\n", path);
}

void ReportReadError(const char* path, int offset)
{
    std::fprintf(stderr, "%s: midi read error at %04lX\n", path, static_cast<unsigned long>(offset));
}

void ReportSameFile()
{
    std::fputs("cannot convert midi to same file\n", stderr);
}

void ReportOutOfMemory()
{
    std::fputs("out of memory\n", stderr);
}
