// A writer for work done beside the conversion's own, whose turn to be told comes later (a segment
// of trakmerg's merge, a song of songsplt's copied side by side): it prints nothing. What it would
// report (a failed write, a huge pause) only marks it failed, and the conversion then does that work
// again its own way and reports it in its turn.
#pragma once

#include "engine/MidiWriter.h"

class QuietWriter final : public MidiWriter {
public:
    // *failed becomes true (never false) at the first report, and at destruction when bytes were lost.
    QuietWriter(const char* path, FILE* file, bool* failed) : MidiWriter(path, file, failed), m_failed(failed) {}
    ~QuietWriter() override = default;

    void Error(const char*) override { *m_failed = true; }
    void Warning(const char*) override { *m_failed = true; }

private:
    bool* m_failed;
};
