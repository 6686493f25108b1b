// callback-dump READER FLAGS MODE FILE: reads FILE and prints every callback the reader receives, one
// line each, so that two builds of the engine can be compared callback for callback.
// READER: "all" (every callback overridden), "some" (a few, so that the defaults forward the rest),
// "bare" (only the messages). FLAGS: the reader flags as a number. MODE: 0 windowed, 1 whole file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/engine/RecordingReader.h"

namespace {

// Takes a few callbacks and leaves the rest to the defaults: specific controllers reach OnController
// unless overridden here, and the pitch-bend range comes back as its controllers.
class SomeCallbacks : public MidiReader {
public:
    SomeCallbacks(const char* path, unsigned readerFlags, int mode) : MidiReader(path, nullptr, mode)
    {
        flags = readerFlags;
    }
    void Error(const char* message) override { std::printf("error: %s\n", message); }
    void Warning(const char* message) override { std::printf("warning: %s\n", message); }
    void OnTrackStart(int number, unsigned length, int channel) override
    {
        std::printf("TrackStart %d %u %d\n", number, length, channel);
    }
    void OnDeltaTime(unsigned delta) override { std::printf("Delta %u\n", delta); }
    void OnController(int channel, int controller, int value) override
    {
        std::printf("Controller %d %d %d\n", channel, controller, value);
    }
    void OnVolume(int channel, int value) override { std::printf("Volume %d %d\n", channel, value); }
    void OnRpnLsb(int channel, int value) override { std::printf("RpnLsb %d %d\n", channel, value); }
    void OnNoteOn(int channel, int note, int velocity) override
    {
        std::printf("NoteOn %d %d %d\n", channel, note, velocity);
    }
    void OnProgress(int percent) override { std::printf("Progress %d\n", percent); }
};

// Only the messages: the reader's own defaults take every event.
class BareReader : public MidiReader {
public:
    BareReader(const char* path, unsigned readerFlags, int mode) : MidiReader(path, nullptr, mode)
    {
        flags = readerFlags;
    }
    void Error(const char* message) override { std::printf("error: %s\n", message); }
    void Warning(const char* message) override { std::printf("warning: %s\n", message); }
};

template <typename Reader> void Finish(Reader& reader, bool read)
{
    std::printf("ReadFile %d position %d abort %d\n", read ? 1 : 0, reader.position, reader.abort ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("usage: callback-dump all|some|bare flags mode file\n", stderr);
        return 2;
    }
    unsigned readerFlags = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 0));
    int mode = std::atoi(argv[3]);
    const char* path = argv[4];
    if (std::strcmp(argv[1], "all") == 0) {
        RecordingReader reader(path, nullptr, readerFlags, mode);
        bool read = reader.ReadFile();
        for (const RecordingReader::Line& line : reader.lines)
            std::printf("%llu %s\n", line.time, line.text.c_str());
        Finish(reader, read);
    } else if (std::strcmp(argv[1], "some") == 0) {
        SomeCallbacks reader(path, readerFlags, mode);
        Finish(reader, reader.ReadFile());
    } else {
        BareReader reader(path, readerFlags, mode);
        Finish(reader, reader.ReadFile());
    }
    return 0;
}
