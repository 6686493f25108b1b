// Benchmark inputs: note-heavy and mixed Standard MIDI Files written with the engine's writer,
// reproducible from a fixed seed.
#include "bench/BenchFiles.h"

#include <cstdint>

#include "engine/MidiWriter.h"
#include "tests/support/Dice.h"

namespace {

constexpr int kDivision = 480;
constexpr uint32_t kTempo = 500000;
constexpr int kChannels = 16;
constexpr int kNotesPerRun = 8;           // a format 0 file moves to the next channel after this many notes
constexpr int kEventsPerController = 64;  // how often running status is broken by a controller
constexpr uint32_t kTempoSpacing = 7680;  // ticks between tempo events of a tempo track
constexpr long kBytesPerNote = 6;         // a note pair, about: two one-byte deltas, 90 nn vv, nn 00
constexpr long kTicksPerNote = 48;        // the mean of the two deltas of a note pair

// The mixed files: out of every 1000 events, this many of each kind, in random order.
constexpr int kMixNotes = 700;        // note-on or note-off (velocity 0), mostly under running status
constexpr int kMixControllers = 200;  // a controller from kMixControllerNumbers
constexpr int kMixPitchBends = 95;
constexpr int kMixPrograms = 3;
constexpr int kMixTexts = 1;  // the rest of the 1000 are system exclusive messages
constexpr int kMixPerMille = 1000;
// Specific controllers (each has a callback of its own) and generic ones, as real files use them.
constexpr int kMixControllerNumbers[] = {0, 1, 7, 10, 11, 64, 91, 93, 2, 5, 71, 74, 16, 121};
constexpr unsigned char kMixSysex[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
constexpr unsigned char kMixText[] = "verse";

// Note pairs (note-on, then a note-off written as a running-status note-on of velocity 0) with short
// deltas, an occasional controller, until the file has grown to fileSizeGoal. channelOf(i) gives the
// channel of the i-th note.
template <typename ChannelOf> void WriteNotes(MidiWriter& writer, long fileSizeGoal, Dice& dice, ChannelOf channelOf)
{
    for (long i = 0; writer.FileSize() < fileSizeGoal; ++i) {
        int channel = channelOf(i);
        if (i % kEventsPerController == 0) {
            writer.WriteController(channel, 7, 64 + dice.Roll(64));
        }
        int note = 36 + dice.Roll(60);
        uint32_t on = static_cast<uint32_t>(dice.Roll(48));
        uint32_t off = static_cast<uint32_t>(1 + dice.Roll(48));
        writer.AddDelta(on);
        writer.WriteNoteOn(channel, note, 1 + dice.Roll(127));
        writer.AddDelta(off);
        writer.WriteNoteOff(channel, note, 0);
    }
}

// One event of the mixed files on channel, of a kind drawn by the per-mille shares above.
void WriteMixedEvent(MidiWriter& writer, int channel, Dice& dice)
{
    writer.AddDelta(static_cast<uint32_t>(dice.Roll(3) == 0 ? 0 : dice.Roll(96)));
    int kind = dice.Roll(kMixPerMille);
    if ((kind -= kMixNotes) < 0) {
        int note = 36 + dice.Roll(60);
        if (dice.Roll(2) == 0)
            writer.WriteNoteOn(channel, note, 1 + dice.Roll(127));
        else
            writer.WriteNoteOff(channel, note, 0);
    } else if ((kind -= kMixControllers) < 0) {
        constexpr int kNumbers = sizeof kMixControllerNumbers / sizeof kMixControllerNumbers[0];
        writer.WriteController(channel, kMixControllerNumbers[dice.Roll(kNumbers)], dice.Roll(128));
    } else if ((kind -= kMixPitchBends) < 0) {
        writer.WritePitchBend(channel, dice.Roll(16384));
    } else if ((kind -= kMixPrograms) < 0) {
        writer.WriteProgramChange(channel, dice.Roll(128));
    } else if ((kind -= kMixTexts) < 0) {
        writer.WriteText(1, sizeof kMixText - 1, kMixText);
    } else {
        writer.WriteSysex(sizeof kMixSysex, kMixSysex);
    }
}

// Mixed events until the file has grown to fileSizeGoal; channelOf(dice) gives each event's channel.
template <typename ChannelOf>
void WriteMixedEvents(MidiWriter& writer, long fileSizeGoal, Dice& dice, ChannelOf channelOf)
{
    while (writer.FileSize() < fileSizeGoal)
        WriteMixedEvent(writer, channelOf(dice), dice);
}

void WriteTrackStart(MidiWriter& writer, int channel)
{
    writer.BeginTrack();
    writer.WriteProgramChange(channel, channel * 7 % 128);
    writer.WriteController(channel, 10, 64);
}

// Tempo events every kTempoSpacing ticks up to length.
void WriteTempoTrack(MidiWriter& writer, uint32_t length)
{
    writer.BeginTrack();
    writer.WriteTimeSignature(4, 4, 24, 8);
    for (uint32_t time = 0; time < length; time += kTempoSpacing) {
        writer.AddDelta(time == 0 ? 0 : kTempoSpacing);
        writer.WriteTempo(kTempo + time % 50000);
    }
    writer.EndTrack();
}

void WriteChannelFile(MidiWriter& writer, const BenchFile& file, Dice& dice)
{
    writer.WriteHeader(0, 1, kDivision);
    writer.BeginTrack();
    writer.WriteTempo(kTempo);
    for (int channel = 0; channel < kChannels; ++channel) {
        writer.WriteProgramChange(channel, channel * 7 % 128);
    }
    if (file.mixed)
        WriteMixedEvents(writer, file.targetBytes, dice, [](Dice& d) { return d.Roll(kChannels); });
    else
        WriteNotes(writer, file.targetBytes, dice,
                   [](long i) { return static_cast<int>(i / kNotesPerRun % kChannels); });
    writer.EndTrack();
}

// Format 1: a tempo track, then note tracks sharing out the size, one channel each. Format 2: songs,
// each a note track with a tempo of its own.
void WriteTrackFile(MidiWriter& writer, const BenchFile& file, Dice& dice)
{
    writer.WriteHeader(file.format, file.tracks, kDivision);
    int noteTracks = file.format == 1 ? file.tracks - 1 : file.tracks;
    long perTrack = file.targetBytes / noteTracks;
    if (file.format == 1) {
        WriteTempoTrack(writer, static_cast<uint32_t>(perTrack / kBytesPerNote * kTicksPerNote));
    }
    for (int track = 0; track < noteTracks; ++track) {
        int channel = track % kChannels;
        WriteTrackStart(writer, channel);
        if (file.format == 2) {
            writer.WriteTempo(kTempo);
        }
        if (file.mixed)
            WriteMixedEvents(writer, writer.FileSize() + perTrack, dice, [channel](Dice&) { return channel; });
        else
            WriteNotes(writer, writer.FileSize() + perTrack, dice, [channel](long) { return channel; });
        writer.EndTrack();
    }
}

}  // namespace

const std::vector<BenchFile>& BenchFiles()
{
    static const std::vector<BenchFile> files = {
        {"f0-16ch-1MB", 0, 1, 1000000},
        {"f1-64tr-1MB", 1, 64, 1000000},
        {"f1-255tr-1MB", 1, 255, 1000000},
        {"f2-64songs-1MB", 2, 64, 1000000},
        {"f2-255songs-1MB", 2, 255, 1000000},
        {"f0-16ch-20MB", 0, 1, 20000000},
        {"f1-64tr-20MB", 1, 64, 20000000},
        {"f1-255tr-20MB", 1, 255, 20000000},
        {"f2-64songs-20MB", 2, 64, 20000000},
        {"f2-255songs-20MB", 2, 255, 20000000},
        {"f1-17tr-23MB", 1, 17, 23000000},
        {"f0-16ch-mixed-1MB", 0, 1, 1000000, true},
        {"f1-17tr-mixed-1MB", 1, 17, 1000000, true},
        {"f2-16songs-mixed-1MB", 2, 16, 1000000, true},
        {"f0-16ch-mixed-23MB", 0, 1, 23000000, true},
        {"f1-17tr-mixed-23MB", 1, 17, 23000000, true},
        {"f2-16songs-mixed-23MB", 2, 16, 23000000, true},
        {"f0-16ch-mixed-100MB", 0, 1, 100000000, true},
        {"f1-17tr-mixed-100MB", 1, 17, 100000000, true},
        {"f2-16songs-mixed-100MB", 2, 16, 100000000, true},
    };
    return files;
}

long WriteBenchFile(const std::string& path, const BenchFile& file)
{
    bool failed = false;
    {
        MidiWriter writer(path.c_str(), &failed);
        if (!writer.File()) {
            return 0;
        }
        Dice dice(static_cast<uint32_t>(file.targetBytes) ^ static_cast<uint32_t>(file.tracks));
        if (file.format == 0) {
            WriteChannelFile(writer, file, dice);
        } else {
            WriteTrackFile(writer, file, dice);
        }
    }
    if (failed) {
        return 0;
    }
    FILE* written = std::fopen(path.c_str(), "rb");
    if (!written) {
        return 0;
    }
    std::fseek(written, 0, SEEK_END);
    long size = std::ftell(written);
    std::fclose(written);
    return size;
}
