// Copier tests: round trips. A source and its copy, read back by a recording reader, hold the same
// events at the same absolute times, apart from the normalisations the writer makes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/MidiCopier.h"
#include "tests/engine/RecordingReader.h"
#include "tests/support/PeerFiles.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

// Records the bytes of events too large for the window too, since their offsets differ between a
// source and its copy.
class ContentRecorder : public RecordingReader {
public:
    using RecordingReader::RecordingReader;
    void OnLongEventInFile(int status, FILE* file, int offset, unsigned length) override
    {
        RecordRange("LongEventInFile " + std::to_string(status), file, offset, length);
    }
    void OnMetaInFile(int type, FILE* file, int offset, unsigned length) override
    {
        RecordRange("MetaInFile " + std::to_string(type), file, offset, length);
    }
    void OnSysexInFile(FILE* file, int offset, unsigned length) override
    {
        RecordRange("SysexInFile", file, offset, length);
    }

private:
    void RecordRange(const std::string& what, FILE* file, int offset, unsigned length)
    {
        // FNV-1a of the bytes: short enough to show when a comparison fails.
        uint32_t hash = 2166136261u;
        unsigned read = 0;
        if (std::fseek(file, offset, SEEK_SET) == 0)
            for (int byte; read < length && (byte = std::fgetc(file)) != EOF; ++read)
                hash = (hash ^ static_cast<unsigned>(byte)) * 16777619u;
        lines.push_back(
            {time, what + " " + std::to_string(read) + "/" + std::to_string(length) + " #" + std::to_string(hash)});
    }
};

// The copy's forms of what the source may say otherwise: a pitch-bend-range sequence written under
// running status is recognised once the copy writes its status bytes, and track lengths and the
// channel scan of a track's first bytes follow the copy's encoding.
std::vector<std::string> Normalised(const std::vector<std::string>& timeline)
{
    std::vector<std::string> out;
    for (const std::string& line : timeline) {
        std::string time = line.substr(0, line.find(' '));
        std::string text = line.substr(time.size() + 1);
        int channel = 0;
        int value = 0;
        int track = 0;
        if (std::sscanf(text.c_str(), "PitchBendRange %d %d", &channel, &value) == 2) {
            std::string ch = std::to_string(channel);
            out.push_back(time + " RpnMsb " + ch + " 0");
            out.push_back(time + " RpnLsb " + ch + " 0");
            out.push_back(time + " DataEntry " + ch + " " + std::to_string(value));
        } else if (std::sscanf(text.c_str(), "TrackStart %d", &track) == 1) {
            out.push_back(time + " TrackStart " + std::to_string(track));
        } else {
            out.push_back(line);
        }
    }
    return out;
}

struct Reading {
    bool ok = false;
    std::vector<std::string> timeline;
};

Reading Record(const std::string& path)
{
    ContentRecorder reader(path.c_str());
    Reading reading;
    reading.ok = reader.ReadFile();
    reading.timeline = Normalised(reader.Timeline());
    return reading;
}

// A copier reading with the given flags; with the raw ones the copy goes through the writer's raw
// and file-range operations.
class FlagCopier : public MidiCopier {
public:
    FlagCopier(const char* path, unsigned readerFlags) : MidiCopier(path, nullptr) { flags = readerFlags; }
};

constexpr unsigned kEverythingRaw = GenericSysex | RawNotes | RawPolyPressure | RawControllers | RawProgramChange |
                                    RawChannelPressure | RawPitchBend | RawSystem;

bool CopyFile(const std::string& source, const std::string& destination, unsigned flags)
{
    testing::internal::CaptureStderr();  // the source's warnings, recorded by the readings
    bool read = false;
    {
        FlagCopier copier(source.c_str(), flags);
        MidiWriter writer(destination.c_str());
        copier.SetWriter(&writer);
        read = copier.ReadFile();
    }
    testing::internal::GetCapturedStderr();
    return read;
}

// Copies source decoded and raw; each copy must read as the source does.
void ExpectRoundTrip(const std::string& source, const std::string& name)
{
    TempDir dir;
    Reading original = Record(source);
    ASSERT_TRUE(original.ok) << name;
    for (unsigned flags : {0u, kEverythingRaw}) {
        std::string copy = dir.File("copy.mid");
        std::string what = name + (flags ? ", raw" : "");
        EXPECT_TRUE(CopyFile(source, copy, flags)) << what;
        Reading again = Record(copy);
        EXPECT_TRUE(again.ok) << what;
        EXPECT_EQ(again.timeline, original.timeline) << what;
    }
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Meta(int type, const Bytes& data)
{
    return Concat({{0xFF, static_cast<unsigned char>(type)}, VarLen(static_cast<uint32_t>(data.size())), data});
}

Bytes Sysex(const Bytes& body)
{
    return Concat({{0xF0}, VarLen(static_cast<uint32_t>(body.size())), body});
}

Bytes LongBody(size_t size, bool sysex)
{
    Bytes body(size);
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<unsigned char>('a' + i % 26);
    if (sysex)
        body.back() = 0xF7;
    return body;
}

// Meta events of every kind, some larger than the reader's window.
Bytes MetaTrack()
{
    Bytes events = Concat({{0x00}, Meta(0x00, {0x00, 0x07}), {0x00}, Meta(0x03, Text("tempo track"))});
    for (int type = 1; type <= 15; ++type)
        events = Concat({events, {0x05}, Meta(type, Text("text " + std::to_string(type)))});
    return Concat({events,          {0x00},
                   Meta(0x01, {}),                                               // empty text
                   {0x00},          Meta(0x51, {0x07, 0xA1, 0x20}),              // tempo
                   {0x10},          Meta(0x54, {0x61, 0x00, 0x01, 0x02, 0x03}),  // SMPTE offset
                   {0x00},          Meta(0x58, {0x06, 0x03, 0x18, 0x08}),        // time signature
                   {0x00},          Meta(0x59, {0xFD, 0x01}),                    // key signature
                   {0x00},          Meta(0x59, {0x08, 0x00}),                    // key signature out of range
                   {0x00},          Meta(0x20, {0x05}),                          // channel prefix
                   {0x00},          Meta(0x21, {0x01}),                          // port prefix
                   {0x00},          Meta(0x7F, {0x00, 0x00, 0x41, 0x01}),        // sequencer specific
                   {0x00},          Meta(0x51, {0x07, 0xA1}),                    // tempo of a wrong length
                   {0x81, 0x00},    Meta(0x05, LongBody(1500, false)),           // lyric beyond the window
                   {0x00},          Meta(0x7F, LongBody(4000, false)),           // beyond it several times
                   EndOfTrack(0x30)});
}

// Channel and system messages of every kind, sysex and resets, with running status in the source.
Bytes ChannelTrack()
{
    Bytes events = {
        0x00, 0x90, 0x3C, 0x64, 0x10, 0x3E, 0x64,  // running status
        0x10, 0x80, 0x3C, 0x40, 0x00, 0x3E, 0x00,  // note-off, velocity 0
        0x00, 0x91, 0x40, 0x50, 0x20, 0x91, 0x40, 0x00, 0x00, 0xA2, 0x40, 0x10, 0x00, 0xC3, 0x13,
        0x00, 0xD4, 0x33, 0x00, 0xE5, 0x00, 0x40, 0x05, 0x7F, 0x7F, 0x00, 0xB6, 0x65, 0x00, 0x00,
        0xB6, 0x64, 0x00, 0x00, 0xB6, 0x06, 0x0C,                    // pitch bend range
        0x00, 0xB7, 0x65, 0x00, 0x00, 0x64, 0x00, 0x00, 0x06, 0x02,  // the same, running status
        0x00, 0xB8, 0x65, 0x00, 0x00, 0xB8, 0x64, 0x01,              // another RPN
        0x00, 0xF2, 0x10, 0x20, 0x00, 0xF3, 0x03, 0x00, 0xF6, 0x00, 0xF8, 0x00, 0xFA, 0x00, 0xFB,
        0x00, 0xFC, 0x00, 0xFE, 0x00, 0xC9, 0x05, 0x01, 0xFF, 0x01, 0x00, 0x02, 0x06,  // running status across a meta event
    };
    for (int controller : {0, 1, 2, 4, 5, 6, 7, 10, 11, 32, 64, 91, 93, 96, 97, 100, 101, 3, 120, 0x85})
        events = Concat({events, {0x01, 0xBA, static_cast<unsigned char>(controller), 0x22}});
    return Concat({events,
                   {0x00},
                   Sysex({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}),  // XG on
                   {0x00},
                   Sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7}),  // GM on
                   {0x00},
                   Sysex({0x41, 0x12, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}),  // GS reset
                   {0x00},
                   Sysex({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7}),  // GS exit
                   {0x00},
                   Sysex({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x40, 0xF7}),  // other sum
                   {0x00, 0xF7, 0x03, 0x01, 0x02, 0xF7},                                 // begun with F7
                   {0x00, 0x92, 0x30, 0x30},
                   {0x00},
                   Sysex(LongBody(1023, true)),
                   {0x00, 0x31, 0x30},  // window-sized, then running status
                   {0x00},
                   Sysex(LongBody(1024, true)),
                   {0x00, 0x32, 0x30},
                   {0x00},
                   Sysex(LongBody(3000, true)),
                   {0x60, 0x92, 0x30, 0x00},
                   EndOfTrack(0x40)});
}

TEST(CopierRoundTrip, GeneratedFilesOfEveryEventKind)
{
    TempDir dir;
    const Bytes riff = {'R', 'I', 'F', 'F', 0x10, 0x20, 0x00, 0x00, 'R',  'M',
                        'I', 'D', 'd', 'a', 't',  'a',  0x00, 0x20, 0x00, 0x00};
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"format 1", SmfBuilder().Header(1, -1, 480).Track(MetaTrack()).Track(ChannelTrack()).Build()},
        {"format 0", SmfBuilder().Header(0, -1, 96).Track(ChannelTrack()).Build()},
        {"format 2 with extra header bytes",
         SmfBuilder().Header(2, -1, 0xE728, {0x01, 0x02, 0x03}).Track(ChannelTrack()).Track(MetaTrack()).Build()},
        {"riff wrapped",
         Concat({riff, SmfBuilder().Header(1, -1, 120).Track(MetaTrack()).Track(EndOfTrack()).Build()})},
    };
    for (const auto& [name, bytes] : files) {
        std::string path = dir.File("source.mid");
        SmfBuilder::WriteFileBytes(path, bytes);
        ExpectRoundTrip(path, name);
    }
}

TEST(CopierRoundTrip, SharedTestFilesThatRead)
{
    SKIP_WITHOUT_PEER_FILES();
    int copied = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PeerFilesDir())) {
        std::string path = entry.path().string();
        if (entry.path().extension() != ".mid")
            continue;
        testing::internal::CaptureStderr();
        bool readable = MidiReader(path.c_str(), nullptr, MidiStream::ReadWindowed).ReadFile();
        testing::internal::GetCapturedStderr();
        if (!readable)
            continue;
        ExpectRoundTrip(path, entry.path().filename().string());
        ++copied;
    }
    EXPECT_GT(copied, 40);
}

}  // namespace
