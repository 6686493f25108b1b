// Seed corpus for the fuzz targets: small SMF files of the shapes the engine tests build (wrappers,
// extra header bytes, every event family, length prefixes, long events, huge deltas), the shapes the
// converters treat apart, and a copy of every file of the shared peer collection.
// Usage: make_fuzz_seeds <output dir> <peer dir>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/SmfBuilder.h"

namespace {

// Writes the seed files that the fuzz targets start from. Fixtures and ConverterFixtures return
// lists of names and file bytes, put together from raw MIDI events by SmfBuilder, with OneTrack
// and Filled for the recurring parts. main writes each entry as its name plus ".mid" into the
// output directory and then copies the peer files beside them. Because the names become file names
// in one directory, they have to differ across both lists.
Bytes OneTrack(const Bytes& events, int division = 96)
{
    // The end-of-track event is joined on directly, so events must bring its own delta times.
    return SmfBuilder().Header(0, 1, division).Track(Concat({events, EndOfTrack()})).Build();
}

Bytes Filled(size_t size, unsigned char last)
{
    // 0x55 has its top bit clear, so the filler cannot be taken for a status byte or for the 0xF7
    // that ends a sysex. The size must be at least 1, because back() on an empty vector is
    // undefined.
    Bytes bytes(size, 0x55);
    bytes.back() = last;
    return bytes;
}

std::vector<std::pair<std::string, Bytes>> Fixtures()
{
    // Note 60 on, note 62 on 16 ticks later, then both off. The second event of each pair leaves
    // out its status byte, so the seed also covers running status.
    const Bytes notes = {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x40, 0x00, 0x80, 0x3C, 0x00, 0x00, 0x3E, 0x00};
    const Bytes file = OneTrack(notes);
    // Hand-written lengths must agree with the bodies. In long-sysex 0x88 0x00 is 8 * 128 + 0 =
    // 1024, counting the closing 0xF7, and in long-meta 0x88 0x01 is 1025. Some entries are
    // irregular: riff-wrapped has 0 in both size fields, sysex-prefixes writes the length 2 as
    // 0x80 0x80 0x02, meta-events has a tempo of two bytes instead of three, and garbage-after-end
    // puts an event behind the end of track.
    return {
        {"plain", file},
        {"riff-wrapped",
         Concat({{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 0, 0, 0, 0}, file})},
        {"header-at-2041", Concat({Bytes(2041, 0), file})},
        {"extra-header-bytes",
         SmfBuilder().Header(1, -1, 480, {1, 2, 3, 4}).Track(Concat({notes, EndOfTrack()})).Build()},
        {"format1-three-tracks", SmfBuilder()
                                     .Header(1, -1, 96)
                                     .Track(Concat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, EndOfTrack()}))
                                     .Track(Concat({notes, EndOfTrack()}))
                                     .Track(Concat({{0x00, 0x99, 0x24, 0x40}, EndOfTrack()}))
                                     .Build()},
        {"channel-messages", OneTrack({0x00, 0xA0, 0x3C, 0x10, 0x00, 0xB3, 0x07, 0x64, 0x00, 0xC5, 0x13,
                                       0x00, 0xD1, 0x40, 0x00, 0xE0, 0x01, 0x40, 0x00, 0x90, 0x80, 0xFF})},
        {"pitch-bend-range", OneTrack({0x00, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06,
                                       0x0C, 0x00, 0xB0, 0x65, 0x00, 0x00, 0x64, 0x00, 0x00, 0x06, 0x02})},
        {"system-messages", OneTrack({0x00, 0xF2, 0x01, 0x02, 0x00, 0xF3, 0x05, 0x00, 0xF6, 0x00, 0xF8, 0x00, 0xFA,
                                      0x00, 0xFB, 0x00, 0xFC, 0x00, 0xFE})},
        {"resets",
         OneTrack({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0xF0, 0x0A, 0x41, 0x11, 0x42, 0x12,
                   0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7, 0x00, 0xF7, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00,
                   0x7F, 0x7F, 0x42, 0xF7, 0x00, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})},
        {"sysex-prefixes", OneTrack({0x00, 0xF0, 0x80, 0x80, 0x02, 0x01, 0xF7, 0x00, 0xF0, 0x7E, 0x7F,
                                     0x09, 0x01, 0xF7, 0x00, 0xF0, 0x81, 0x82, 0x83, 0x84, 0xF7})},
        {"meta-events", OneTrack({0x00, 0xFF, 0x00, 0x02, 0x01, 0x02, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x00, 0xFF, 0x20,
                                  0x01, 0x09, 0x00, 0xFF, 0x21, 0x01, 0x01, 0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00,
                                  0xFF, 0x54, 0x05, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x58, 0x04, 0x06, 0x03,
                                  0x18, 0x08, 0x00, 0xFF, 0x59, 0x02, 0xF9, 0x01, 0x00, 0xFF, 0x7F, 0x01, 0x00})},
        {"long-sysex", OneTrack(Concat({{0x00, 0xF0, 0x88, 0x00}, Filled(1024, 0xF7), notes}))},
        {"long-meta", OneTrack(Concat({{0x00, 0xFF, 0x01, 0x88, 0x01}, Filled(1025, 'x'), notes}))},
        {"huge-delta", SmfBuilder()
                           .Header(1, -1, 96)
                           .Track(Concat({VarLen(0x1000000), {0xF8}, EndOfTrack()}))
                           .Track(Concat({VarLen(720000), {0xF8}, EndOfTrack()}))
                           .Build()},
        {"garbage-after-end", SmfBuilder().Header(0, 1, 96).Track({0x00, 0xFF, 0x2F, 0x00, 0x00, 0xF8}).Build()},
        {"track-past-end", SmfBuilder().Header(0, 1, 96).Track(notes, 4096).Build()},
    };
}

// Shapes the converters treat apart: every channel in one track, channels shared by tracks, many
// tracks, several songs, late and empty tracks, deltas that add up in a channel pass.
std::vector<std::pair<std::string, Bytes>> ConverterFixtures()
{
    // A tempo event: 0x07A120 is 500000 microseconds per quarter note, or 120 beats per minute.
    const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    // One channel's program, volume, pitch bend and pressure at once, then a note 16 ticks later
    // that lasts 48 ticks. The note ends with a velocity of 0 under running status. Each block
    // therefore takes 64 ticks.
    const auto channelEvents = [](int channel, int volume) {
        // The channel must be 0 to 15. A larger one would change the kind of message: 0xC0 | 16 is
        // 0xD0, a channel pressure instead of a program change.
        const auto status = [channel](int kind) { return static_cast<unsigned char>(kind | channel); };
        // Must stay at 127 or below, or the byte would look like a status.
        const auto v = static_cast<unsigned char>(volume);
        return Bytes{0x00, status(0xC0), 0x05, 0x00, status(0xB0), 0x07, v,    0x00, status(0xE0), 0x00, 0x50,
                     0x00, status(0xD0), 0x20, 0x10, status(0x90), 0x3C, 0x40, 0x30, 0x3C,         0x00};
    };
    // The blocks follow one another in time: channel 0 ends at tick 64 and channel 15 at tick 16 *
    // 64 = 1024.
    Bytes everyChannel = tempo;
    for (int channel = 0; channel < 16; ++channel)
        everyChannel = Concat({everyChannel, channelEvents(channel, 100)});
    SmfBuilder manyTracks;
    manyTracks.Header(1, -1, 96);
    // The channel repeats after 16 tracks, so track index 16 shares channel 0 with index 0.
    for (int track = 0; track < 255; ++track)
        manyTracks.Track(Concat({{0x00, static_cast<unsigned char>(0x90 | (track % 16)), 0x3C, 0x40}, EndOfTrack(1)}));
    SmfBuilder songs;
    songs.Header(2, -1, 96);
    // The song index is also the channel, so the three songs use channels 0, 1 and 2, each with
    // its own tempo event.
    for (int song = 0; song < 3; ++song)
        songs.Track(Concat({tempo, channelEvents(song, 90), EndOfTrack(96)}));
    // In format0-spread-channels the note on channel 0 is held across two events of channel 9.
    // Taking channel 0 alone joins three deltas of 8388607 into one of 25165821, more than the
    // 0x1000000 used for huge-delta. In format1-empty-tracks the first track has no events at all,
    // not even an end of track, while the second has only that.
    return {
        {"format0-every-channel", OneTrack(everyChannel)},
        {"format0-spread-channels", OneTrack(Concat({{0x00, 0x90, 0x3C, 0x40},
                                                     VarLen(0x7FFFFF),
                                                     {0x99, 0x24, 0x40},
                                                     VarLen(0x7FFFFF),
                                                     {0x99, 0x24, 0x00},
                                                     VarLen(0x7FFFFF),
                                                     {0x80, 0x3C, 0x00}}))},
        {"format0-two-tracks", SmfBuilder()
                                   .Header(0, 2, 96)
                                   .Track(Concat({channelEvents(0, 100), EndOfTrack()}))
                                   .Track(Concat({channelEvents(1, 50), EndOfTrack()}))
                                   .Build()},
        {"format1-shared-channel", SmfBuilder()
                                       .Header(1, -1, 96)
                                       .Track(Concat({tempo, EndOfTrack()}))
                                       .Track(Concat({channelEvents(0, 100), channelEvents(0, 100), EndOfTrack()}))
                                       .Track(Concat({channelEvents(0, 50), channelEvents(0, 50), EndOfTrack(480)}))
                                       .Build()},
        {"format1-empty-tracks", SmfBuilder()
                                     .Header(1, -1, 96)
                                     .Track({})
                                     .Track(EndOfTrack())
                                     .Track(Concat({channelEvents(2, 70), EndOfTrack()}))
                                     .Build()},
        {"format1-no-tracks", SmfBuilder().Header(1, 0, 96).Build()},
        {"format1-255-tracks", manyTracks.Build()},
        {"format2-three-songs", songs.Build()},
        {"format2-empty-song", SmfBuilder().Header(2, -1, 96).Track({}).Track(Concat({tempo, EndOfTrack()})).Build()},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <output dir> <peer dir>\n");
        return 1;
    }
    namespace fs = std::filesystem;
    fs::path output = argv[1];
    // The filesystem calls below take this error_code, so they report a failure through it instead
    // of throwing.
    std::error_code error;
    // Creates missing parent directories too; a directory that already exists is no error.
    fs::create_directories(output, error);
    for (const auto& fixtures : {Fixtures(), ConverterFixtures()})
        for (const auto& [name, bytes] : fixtures)
            SmfBuilder::WriteFileBytes((output / (name + ".mid")).string(), bytes);
    // If the peer directory cannot be opened, the iterator equals the end and the loop body does
    // not run; the generated seeds are already written by then. Subdirectories are not entered.
    for (const auto& entry : fs::directory_iterator(argv[2], error))
        if (entry.path().extension() == ".mid")
            fs::copy_file(entry.path(), output / ("peer-" + entry.path().filename().string()),
                          fs::copy_options::overwrite_existing, error);
    return 0;
}
