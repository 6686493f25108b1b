// SongPackCopier: copies a format 0 file as the one song of a format 2 file.
#include "converters/songpack/SongPackCopier.h"

#include <cstdio>

SongPackCopier::SongPackCopier(const char* path) : BlockCopier(path, nullptr) {}

void SongPackCopier::Warning(const char* message)
{
    if (writer)
        MidiCopier::Warning(message);
}

void SongPackCopier::OnHeader(int format, int trackCount, int division)
{
    if (format != 0) {
        std::fprintf(stderr, "This file is not midi format 0. Its format %d.\n", format);
        abort = true;
    }
    MidiCopier::OnHeader(2, trackCount, division);
}
