// Copier tests: copies a source with a copier class into a fresh file and hands back what reached it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/MidiCopier.h"
#include "engine/MidiWriter.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

using CopierSetUp = std::function<void(MidiCopier&)>;

struct Copy {
    bool read = false;
    Bytes bytes;
    uint32_t lastTrackTicks = 0;  // as the writer counted them
};

template <class Copier = MidiCopier> Copy CopyOf(const Bytes& source, const CopierSetUp& setUp = {})
{
    TempDir dir;
    std::string in = dir.File("in.mid");
    std::string out = dir.File("out.mid");
    SmfBuilder::WriteFileBytes(in, source);
    Copy copy;
    testing::internal::CaptureStderr();  // the reader's reports about damaged sources
    {
        Copier copier(in.c_str(), nullptr);
        MidiWriter writer(out.c_str());
        copier.SetWriter(&writer);
        if (setUp)
            setUp(copier);
        copy.read = copier.ReadFile();
        copy.lastTrackTicks = writer.trackTime;
    }
    testing::internal::GetCapturedStderr();
    copy.bytes = SmfBuilder::ReadFileBytes(out);
    return copy;
}
