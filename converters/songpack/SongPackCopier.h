// SongPackCopier: the copier with the header's format made 2, refusing every source but format 0.
#pragma once

#include "converters/common/ConverterProgress.h"
#include "engine/BlockCopier.h"
#include "engine/MidiCopier.h"

// Final, so that its track loop copies the channel messages in blocks. The source is read once, from
// start to end, through the reader's own read-ahead.
class SongPackCopier final : public BlockCopier<SongPackCopier> {
public:
    explicit SongPackCopier(const char* path);

    // Silent while no writer is attached: the header check before the copy reads the header
    // again, so its warnings come once, from the copy.
    void Warning(const char* message) override;
    void OnHeader(int format, int trackCount, int division) override;
    void OnProgress(int percent) override { ReportConverterProgress(percent); }
};
