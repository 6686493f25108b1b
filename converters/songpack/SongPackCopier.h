// SongPackCopier: the copier with the header's format made 2, refusing every source but format 0.
#pragma once

#include "MidiCopier.h"

class SongPackCopier : public MidiCopier {
public:
    explicit SongPackCopier(const char* path);

    void OnHeader(int format, int trackCount, int division) override;
};
