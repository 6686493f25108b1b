// Fuzz target: ReadFile on a fuzzed file with every callback overridden and every piece of data it
// gets touched (ranges read back through the handle), in both read modes and under several flag sets;
// a windowed read of the file by its path (through the stream's read-ahead) gets the same callbacks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "engine/MidiReader.h"
#include "fuzz/FuzzWorkspace.h"

namespace {

// Feeds one fuzzed input to the MIDI reader repeatedly and checks what the callbacks are handed.
// The entry point builds a fresh TouchingReader for each combination of read mode and flag set;
// its overrides check arguments with Require, and many of them add what they receive to sink.
// Payloads in memory go through Touch, while payloads left in the file go through TouchRange,
// which reads them in pieces and passes these to Touch. For windowed reads a second reader takes
// the input by path, and its result, sink and position must equal the first reader's.
class TouchingReader : public MidiReader {
public:
    TouchingReader(const char* path, FILE* file, int mode, unsigned readerFlags) : MidiReader(path, file, mode)
    {
        // The base constructor takes no flags, so they are set here, before the caller starts
        // ReadFile.
        flags = readerFlags;
    }

    // Running sum of what the callbacks saw. It is unsigned so that overflow wraps, which is well
    // defined, and public so that the entry point can compare two readers. Being a sum, it does
    // not record the order of the callbacks.
    unsigned sink = 0;

    void Error(const char* message) override { sink += static_cast<unsigned>(std::strlen(message)); }
    void Warning(const char* message) override { sink += static_cast<unsigned>(std::strlen(message)); }

    // The three 16-bit fields take the first 6 bytes, so the loop counts from 6: a chunkLength of
    // 10 gives four ReadByte calls. The limit of 64 keeps a huge declared length from being read
    // here, and a negative byte ends the loop early.
    void OnHeader(int format, int tracks, int division) override
    {
        // The lower bounds catch a 16-bit field that was sign-extended: a division of 0xE728 must
        // arrive as 59176, not as -6360.
        Require(format >= 0 && format <= 2 && tracks >= 0 && tracks <= 0xFFFF && division >= 0 && division <= 0xFFFF,
                "header fields out of range");
        // Read the further header bytes as the copier does.
        for (unsigned i = 6; i < chunkLength && i < 64; ++i)
            if (ReadByte() < 0)
                break;
    }
    void OnTrackStart(int number, unsigned, int channel) override
    {
        // Track numbers count from 1. Besides the sixteen channels, -1 and -2 are accepted as
        // values that name no channel.
        Require(number >= 1 && channel >= -2 && channel <= 15, "track start arguments out of range");
    }
    void OnTrackEnd(int number) override { sink += static_cast<unsigned>(number); }
    void OnDeltaTime(unsigned delta) override
    {
        // The limit is exclusive, so a delta equal to kHugeDelta already fails. OnHugeDelta has no
        // such check and only adds its delta to the sink.
        Require(delta < kHugeDelta, "delta of the huge size delivered");
        sink += delta;
    }
    void OnLongEventInFile(int status, FILE* file, int offset, unsigned length) override
    {
        Require(status == 0xF0 || status == 0xFF, "long event status");
        TouchRange(file, offset, length);
    }
    void OnRawEvent(int status, unsigned length, const unsigned char* data) override
    {
        Touch(data, length);
        sink += static_cast<unsigned>(status);
    }
    void OnMetaInFile(int type, FILE* file, int offset, unsigned length) override
    {
        sink += static_cast<unsigned>(type);
        TouchRange(file, offset, length);
    }
    void OnMetaEvent(int type, unsigned length, const unsigned char* data) override
    {
        sink += static_cast<unsigned>(type);
        Touch(data, length);
    }
    void OnTextEvent(int type, unsigned length, const char* name, const unsigned char* data) override
    {
        // The equality ties the name to the type in both directions: type 3 must come with a name,
        // type 9 must come with null.
        Require(type >= 1 && type <= 15 && (name != nullptr) == (type <= 7), "text type and name");
        Touch(data, length);
    }
    void OnEndOfTrack() override { ++sink; }
    void OnChannelPrefix(int channel) override { Byte(channel); }
    void OnPortPrefix(int port) override { Byte(port); }
    void OnSequenceNumber(int number) override { Require(number >= 0 && number <= 0xFFFF, "sequence number"); }
    void OnSmpteOffset(int rate, int hours, int minutes, int seconds, int frames, int subframes) override
    {
        // The ranges are those of 3 and 5 bits, which together make up one byte.
        Require(rate >= 0 && rate <= 7 && hours >= 0 && hours <= 31, "smpte rate and hours");
        Byte(minutes), Byte(seconds), Byte(frames), Byte(subframes);
    }
    void OnTimeSignature(int numerator, int denominator, int clocks, int thirtySeconds) override
    {
        // A power of two has a single bit set: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails. The
        // test for > 0 is needed because 0 & -1 is 0 as well.
        Require(denominator > 0 && (denominator & (denominator - 1)) == 0, "denominator a power of two");
        Byte(numerator), Byte(clocks), Byte(thirtySeconds);
    }
    void OnTempo(unsigned microseconds) override { Require(microseconds <= 0xFFFFFF, "tempo beyond 24 bits"); }
    // sf has to arrive signed: the byte 0xF9 must come as -7, since 249 would fail.
    void OnKeySignature(int sf, int mi) override { Require(sf >= -7 && sf <= 7 && (mi == 0 || mi == 1), "key"); }
    void OnProgramChange(int channel, int program) override { Channel(channel), Byte(program); }
    void OnController(int channel, int controller, int value) override
    {
        Channel(channel), Byte(controller), Byte(value);
    }
    // This override and the following ones up to OnPitchBendRange hand the call to the base
    // version, so that its default handling runs under fuzzing too. The MidiReader:: qualifier is
    // essential: without it each would call itself without end.
    void OnBankSelect(int channel, int value) override { MidiReader::OnBankSelect(channel, value); }
    void OnModulation(int channel, int value) override { MidiReader::OnModulation(channel, value); }
    void OnBreath(int channel, int value) override { MidiReader::OnBreath(channel, value); }
    void OnFootController(int channel, int value) override { MidiReader::OnFootController(channel, value); }
    void OnPortamentoTime(int channel, int value) override { MidiReader::OnPortamentoTime(channel, value); }
    void OnDataEntry(int channel, int value) override { MidiReader::OnDataEntry(channel, value); }
    void OnVolume(int channel, int value) override { MidiReader::OnVolume(channel, value); }
    void OnPan(int channel, int value) override { MidiReader::OnPan(channel, value); }
    void OnExpression(int channel, int value) override { MidiReader::OnExpression(channel, value); }
    void OnBankSelectLsb(int channel, int value) override { MidiReader::OnBankSelectLsb(channel, value); }
    void OnSustain(int channel, int value) override { MidiReader::OnSustain(channel, value); }
    void OnReverb(int channel, int value) override { MidiReader::OnReverb(channel, value); }
    void OnChorus(int channel, int value) override { MidiReader::OnChorus(channel, value); }
    void OnDataIncrement(int channel, int value) override { MidiReader::OnDataIncrement(channel, value); }
    void OnDataDecrement(int channel, int value) override { MidiReader::OnDataDecrement(channel, value); }
    void OnRpnLsb(int channel, int value) override { MidiReader::OnRpnLsb(channel, value); }
    void OnRpnMsb(int channel, int value) override { MidiReader::OnRpnMsb(channel, value); }
    void OnPitchBendRange(int channel, int semitones) override { MidiReader::OnPitchBendRange(channel, semitones); }
    void OnNoteOn(int channel, int note, int velocity) override
    {
        // By MIDI convention a note on with velocity 0 means a note off, so it must not arrive
        // through this callback.
        Require(velocity != 0, "note on with velocity 0");
        Channel(channel), Byte(note), Byte(velocity);
    }
    void OnNoteOff(int channel, int note, int velocity) override { Channel(channel), Byte(note), Byte(velocity); }
    void OnPitchBend(int channel, int value) override
    {
        Channel(channel);
        // The bound allows two full bytes, 255 * 128 + 255 = 32895, rather than the 16383 that two
        // 7-bit values would give.
        Require(value >= 0 && value <= 255 * 128 + 255, "pitch bend value");
    }
    void OnPolyPressure(int channel, int note, int value) override { Channel(channel), Byte(note), Byte(value); }
    void OnChannelPressure(int channel, int value) override { Channel(channel), Byte(value); }
    void OnSongPosition(int value) override { Require(value >= 0 && value <= 255 + 255 * 128, "song position"); }
    void OnSongSelect(int song) override { Byte(song); }
    void OnTuneRequest() override { ++sink; }
    void OnClock() override { ++sink; }
    void OnStart() override { ++sink; }
    void OnContinue() override { ++sink; }
    void OnStop() override { ++sink; }
    void OnActiveSensing() override { ++sink; }
    void OnSysexInFile(FILE* file, int offset, unsigned length) override { TouchRange(file, offset, length); }
    void OnSysex(unsigned length, const unsigned char* data) override
    {
        // The length is tested first because length - 1 would wrap around for 0 and index far
        // outside the data.
        Require(length > 0 && data[length - 1] == 0xF7, "sysex body without its F7");
        Touch(data, length);
    }
    void OnXgReset() override { ++sink; }
    void OnGmReset() override { ++sink; }
    void OnGsReset() override { ++sink; }
    void OnGsExit() override { ++sink; }
    void OnFileEnd() override { ++sink; }
    void OnHugeDelta(unsigned delta) override { sink += delta; }
    void OnProgress(int percent) override { Require(percent >= 0, "negative progress"); }

private:
    // Accepts the whole byte range and not just 0 to 127, as a fuzzed file can hold data bytes
    // with the top bit set.
    void Byte(int value) { Require(value >= 0 && value <= 255, "data byte out of range"); }
    void Channel(int channel) { Require(channel >= 0 && channel <= 15, "channel out of range"); }
    void Touch(const unsigned char* data, unsigned length)
    {
        // Null is accepted only together with length 0. Reading each byte below turns a length
        // that is too large into a real access outside the buffer, which a memory checker can
        // report.
        Require(length == 0 || data != nullptr, "data missing");
        for (unsigned i = 0; i < length; ++i)
            sink += data[i];
    }
    // Reads the range back through the handle, as far as the file holds it.
    void TouchRange(FILE* file, int offset, unsigned length)
    {
        // Moves the position of the handle it shares with the reader and does not put it back, so
        // the reader cannot count on the handle's position after such a callback.
        Require(file == File() && offset >= 0, "file range outside the reader's file");
        unsigned char chunk[4096];
        if (std::fseek(file, offset, SEEK_SET) != 0)
            return;
        // A range of 10000 bytes is read as 4096, 4096 and 1808.
        while (length > 0) {
            size_t got = std::fread(chunk, 1, length < sizeof chunk ? length : sizeof chunk, file);
            // The declared length may exceed what the file holds; without this exit the loop would
            // never end there.
            if (got == 0)
                break;
            Touch(chunk, static_cast<unsigned>(got));
            length -= static_cast<unsigned>(got);
        }
    }
};

// The full decoding, the converters' generic sets, everything raw, and raw generic sysex.
const unsigned kFlagSets[] = {
    0,
    GenericControllers | GenericMeta | GenericSysex,
    GenericControllers | SkipTrackEvents | GenericMeta | GenericSysex,
    RawNotes | RawPolyPressure | RawControllers | RawProgramChange | RawChannelPressure | RawPitchBend | RawSystem,
    GenericSysex | RawSystem,
};

// Deleter for the unique_ptr that owns the input handle. unique_ptr skips the deleter for null, so
// fclose is not called on a handle that failed to open.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

// One handle serves ten reads, two modes by five flag sets, and the five windowed ones are each
// repeated by path: fifteen reads per input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A memory stream: seekable like a disk file, without a syscall per run.
    std::unique_ptr<FILE, FileCloser> file(size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb")
                                                    : std::tmpfile());
    // An empty input uses std::tmpfile because fmemopen may refuse a size of 0. Either call can
    // return null, and the input is then skipped.
    if (!file)
        return 0;
    FuzzWorkspace::Run run(FuzzWorkspace::Get(), data, size);
    for (int mode : {MidiStream::ReadWindowed, MidiStream::WholeFile}) {
        for (unsigned readerFlags : kFlagSets) {
            // A new reader for each pass starts with sink at 0. It gets the bare pointer while the
            // unique_ptr keeps ownership, as the next pass needs the handle again.
            TouchingReader reader(nullptr, file.get(), mode, readerFlags);
            Require(reader.FileSize() == static_cast<int>(size), "file size");
            bool done = reader.ReadFile();
            // A read that returns false passes whatever abort says; only true together with abort
            // fails.
            Require(!done || !reader.abort, "a read reported done while stopped");
            Require(reader.position >= 0, "negative position");
            // The comparison by path is made for windowed reads alone.
            if (mode != MidiStream::ReadWindowed)
                continue;
            TouchingReader byPath(run.Input().c_str(), nullptr, mode, readerFlags);
            // ReadFile has to stand first: && evaluates from left to right, so byPath.sink and
            // byPath.position are compared only after the read has set them.
            Require(byPath.ReadFile() == done && byPath.sink == reader.sink && byPath.position == reader.position,
                    "a read by path differs from the read of the same bytes through a supplied handle");
        }
    }
    return 0;
}
