// One conversion session of the driver in a fresh current directory, where its temporary files go
// too: the list, prompts that record what the user is told, and Disk, the file system as the test
// makes it behave. The tests that use it link the model.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/ConversionDriver.h"
#include "app/model/FormatProbe.h"
#include "app/model/MidiFileList.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempDir.h"

template <class Disk> class DriverSession : public ::testing::Test {
protected:
    DriverSession() { dir.Enter(); }

    // Writes the file into the session's directory; its path.
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        SmfBuilder::WriteFileBytes(dir.File(name), bytes);
        return dir.File(name);
    }

    // The ids of the messages shown so far.
    std::vector<int> MessageIds() const
    {
        std::vector<int> ids;
        for (const auto& message : prompts.messages)
            ids.push_back(message.id);
        return ids;
    }

    // The ids of the messages shown since the last call.
    std::vector<int> TakeMessageIds()
    {
        std::vector<int> ids = MessageIds();
        prompts.messages.clear();
        return ids;
    }

    // A small file of the format; one of format 2 holds three songs.
    static Bytes FileOfFormat(int format)
    {
        return format == kFormat0   ? fixtures::Format0().Build()
               : format == kFormat1 ? fixtures::Format1().Build()
                                    : fixtures::Format2(3).Build();
    }

    TempDir dir;
    ListOptions options;
    MidiFileList list{options};
    RecordingPrompts prompts;
    Disk files;
    ConversionDriver driver{list, prompts, files};
};
