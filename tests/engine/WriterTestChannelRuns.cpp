// Writer tests: WriteChannelMessageAfter, the quick loops' step, and the Appender's Put against
// AddDelta and WriteChannelMessage called apart: the same bytes and the same huge-pause reports, on a
// table of deltas and messages and on long random runs that cross the write window.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/WriterTestBytes.h"

namespace {

struct Message {
    int status, data0, data1;
};

struct Step {
    uint32_t pending;  // ticks added on their own before the message
    uint32_t ticks;    // the message's own ticks
    Message message;
};

// Records the huge pauses it is told of.
class PauseRecorder : public MidiWriter {
public:
    using MidiWriter::MidiWriter;
    void OnHugePause(uint32_t ticks) override { pauses.push_back(ticks); }
    std::vector<uint32_t> pauses;
};

enum class Way { Apart, InOneStep, Appended };

struct Written {
    std::string bytes;
    std::vector<uint32_t> pauses;
    uint32_t trackTime = 0;
};

// The steps in one of the ways. Appended: through an appender wherever it can take them (no pending
// ticks, a delta below the huge pause, room), with the writer's own calls between its runs.
void WriteStep(PauseRecorder& writer, MidiWriter::Appender& appender, const Step& step, Way way)
{
    const Message& m = step.message;
    if (way == Way::Appended) {
        if (step.pending == 0 && step.ticks < MidiWriter::kHugePause && appender.HasRoom()) {
            appender.Put(step.ticks, m.status, m.data0, m.data1);
            return;
        }
        writer.EndAppend(appender);
    }
    if (step.pending != 0)
        writer.AddDelta(step.pending);
    if (way == Way::Apart) {
        writer.AddDelta(step.ticks);
        writer.WriteChannelMessage(m.status, m.data0, m.data1);
    } else {
        writer.WriteChannelMessageAfter(step.ticks, m.status, m.data0, m.data1);
    }
    if (way == Way::Appended)
        appender = writer.BeginAppend();
}

// The file's bytes after the steps, and the track time each way leaves.
Written WriteSteps(const std::vector<Step>& steps, Way way)
{
    TempDir dir;
    std::string path = dir.File("out.mid");
    Written written;
    {
        PauseRecorder writer(path.c_str());
        writer.WriteHeader(0, 1, 96);
        writer.BeginTrack();
        MidiWriter::Appender appender = way == Way::Appended ? writer.BeginAppend() : MidiWriter::Appender();
        for (const Step& step : steps)
            WriteStep(writer, appender, step, way);
        writer.EndAppend(appender);
        written.pauses = writer.pauses;
        written.trackTime = writer.trackTime;
    }
    written.bytes = Hex(SmfBuilder::ReadFileBytes(path));
    return written;
}

void ExpectSameAsApart(const std::vector<Step>& steps, const std::string& what)
{
    Written apart = WriteSteps(steps, Way::Apart);
    for (Way way : {Way::InOneStep, Way::Appended}) {
        Written written = WriteSteps(steps, way);
        EXPECT_EQ(written.bytes, apart.bytes) << what;
        EXPECT_EQ(written.pauses, apart.pauses) << what;
        EXPECT_EQ(written.trackTime, apart.trackTime) << what;
    }
}

const Message kMessages[] = {{0x93, 60, 100}, {0x83, 60, 0},  {0x83, 61, 64}, {0x93, 60, 0}, {0x92, 62, 1},
                             {0xA3, 61, 9},   {0xB3, 7, 100}, {0xC3, 5, 0},   {0xD3, 40, 0}, {0xE3, 127, 64}};

constexpr uint32_t kHuge = MidiWriter::kHugePause;
constexpr uint32_t kMax = MidiWriter::kMaxVarLen;

TEST(WriterChannelRuns, EachDeltaAndMessageAfterEachAsWithTheCallsApart)
{
    // Deltas of each length, around the huge pause, and pending sums that a delta takes past it or
    // past the largest delta (a pause filler).
    const uint32_t ticks[] = {0, 1, 127, 128, 16383, 16384, kHuge - 1, kHuge, kHuge + 1, kMax, 0xFFFFFFFF};
    const uint32_t pending[] = {0, 5, 0x3FFF, kHuge - 1, kHuge, kMax - 1, kMax};
    for (bool runningStatus : {true, false}) {
        MidiWriter::UseRunningStatus = runningStatus;
        for (uint32_t p : pending) {
            for (uint32_t t : ticks) {
                // Each message after each, for the status it is written with.
                std::vector<Step> steps;
                for (const Message& before : kMessages) {
                    for (const Message& message : kMessages) {
                        steps.push_back({0, 3, before});
                        steps.push_back({p, t, message});
                    }
                }
                ExpectSameAsApart(steps, std::to_string(p) + " + " + std::to_string(t) + " ticks");
            }
        }
    }
    MidiWriter::UseRunningStatus = true;
}

TEST(WriterChannelRuns, LongRandomRunsAsWithTheCallsApart)
{
    std::mt19937 random(13);
    for (int run = 0; run < 6; ++run) {
        MidiWriter::UseRunningStatus = run % 3 != 2;
        std::vector<Step> steps;
        // 30,000 events of up to seven bytes cross the 64 KB write window several times.
        for (int i = 0; i < 30000; ++i) {
            uint32_t ticks = random() % 4 == 0 ? random() % 20000 : random() % 100;
            uint32_t pending = random() % 50 == 0 ? random() % 200 : 0;
            if (random() % 5000 == 0)
                ticks = kHuge + random() % 1000;
            if (random() % 5000 == 0)
                pending = kMax - random() % 3;
            int kind = static_cast<int>(random() % 7) * 0x10;
            int status = 0x80 + kind + static_cast<int>(random() % 16);
            int data1 = random() % 3 == 0 ? 0 : static_cast<int>(random() % 128);
            steps.push_back({pending, ticks, {status, static_cast<int>(random() % 128), data1}});
        }
        ExpectSameAsApart(steps, "run " + std::to_string(run));
    }
    MidiWriter::UseRunningStatus = true;
}

}  // namespace
