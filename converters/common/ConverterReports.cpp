// The messages several converters share, on the streams they belong to.
#include "converters/common/ConverterReports.h"

#include <cstdio>

#include "converters/common/AtomicOutput.h"
#include "engine/MidiStream.h"

// Writes each shared message to standard error, and ties the commit of an output to its
// write-error message.
void ReportOpenFailure(const char* path)
{
    // perror reads errno, so nothing that may change it can run between the failed open and this
    // call.
    std::perror(path);
}

void ReportCannotCreate(const char* path)
{
    std::fprintf(stderr, "cannot create %s\n", path);
}

void ReportReadError(const char* path, int offset)
{
    // An offset of 26 prints as 001A.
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

void ReportWriteError(const char* path, int errorNumber)
{
    std::fprintf(stderr, "error: %s\n", WriteErrorText(path, errorNumber).c_str());
}

bool CommitOutput(AtomicOutput& output)
{
    if (output.Commit())
        return true;
    ReportWriteError(output.FinalPath().c_str(), output.ErrorNumber());
    return false;
}
