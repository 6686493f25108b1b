// The messages several converters report in the same words, each written in one place.
#pragma once

class AtomicOutput;

// "<path>: <system text of the last error>" on standard error, as perror writes it.
void ReportOpenFailure(const char* path);
// "cannot create <path>" on standard error.
void ReportCannotCreate(const char* path);
// "<path>: midi read error at <offset>", the offset in upper-case hexadecimal of at least four digits.
void ReportReadError(const char* path, int offset);
// "cannot convert midi to same file" on standard error.
void ReportSameFile();
// "out of memory" on standard error.
void ReportOutOfMemory();
// "error: write error on <path>: <system text>" on standard error, as the writer reports its own.
void ReportWriteError(const char* path, int errorNumber);
// Commits output; a failure is reported as a write error on its final path.
bool CommitOutput(AtomicOutput& output);
