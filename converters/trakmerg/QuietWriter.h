// A writer for the work of a segment of the merge, whose turn comes later: it prints nothing. What
// it would report (a failed write, a huge pause) only marks it failed, and the merge of one piece
// then does that work again and reports it in its turn.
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
