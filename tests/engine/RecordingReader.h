// Test reader: records every callback as one readable line ("NoteOn 0 60 100"), with the messages
// ("error: ...", "warning: ...") in the same log and the absolute time of each line.
// Integers are decimal, status and meta types 0x.., data bytes upper-case hex.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/MidiReader.h"

// Turns each callback a MidiReader makes into one line of text, so a test can compare a whole read
// with a list of strings. Every override formats its arguments and hands the text to Record, which
// stamps it with the running time and appends it to lines. Only OnDeltaTime advances that time,
// and errors and warnings go into the same list, so their place among the events is kept. Once the
// read is over, Texts and Timeline filter the collected lines into the form a test compares. No
// override calls its base version.
class RecordingReader : public MidiReader {
public:
    struct Line {
        unsigned long long time;  // sum of the deltas before the line
        std::string text;
    };

    // The parameter is called readerFlags because one named flags would hide the inherited member
    // assigned in the body.
    RecordingReader(const char* path, FILE* file = nullptr, unsigned readerFlags = 0, int mode = ReadWindowed)
        : MidiReader(path, file, mode)
    {
        // An inherited member can't stand in the initializer list, so it is set once the base is
        // constructed; the base constructor runs without these flags.
        flags = readerFlags;
    }

    // In callback order, and only ever appended to here: a second read with the same object would
    // add to the first one's lines.
    std::vector<Line> lines;
    // Nothing in this class sets it back to 0, so the times of a second track carry on from where
    // the first ended. It is wider than a delta so that long sums don't wrap.
    unsigned long long time = 0;

    // The texts of all lines but those whose first word is one of skipped.
    std::vector<std::string> Texts(const std::vector<std::string>& skipped = {}) const
    {
        std::vector<std::string> texts;
        for (const Line& line : lines) {
            // For a line without a space, such as "EndOfTrack", find gives npos and substr then
            // takes the whole text. Messages have "error:" or "warning:" as their first word,
            // colon included.
            std::string word = line.text.substr(0, line.text.find(' '));
            bool skip = false;
            // Whole words are compared: skipping "Delta" leaves "HugeDelta" lines in.
            for (const std::string& name : skipped)
                skip = skip || word == name;
            if (!skip)
                texts.push_back(line.text);
        }
        return texts;
    }
    // "time text" for every line but deltas and progress: the events as a timeline.
    std::vector<std::string> Timeline() const
    {
        std::vector<std::string> timeline;
        // rfind from position 0 can match only at the start, which makes it a prefix test. The
        // space in "Delta " belongs to the test, and "HugeDelta 5" stays in the timeline.
        for (const Line& line : lines)
            if (line.text.rfind("Delta ", 0) != 0 && line.text.rfind("Progress ", 0) != 0)
                timeline.push_back(std::to_string(line.time) + " " + line.text);
        return timeline;
    }

    void Error(const char* message) override { Record(std::string("error: ") + message); }
    void Warning(const char* message) override { Record(std::string("warning: ") + message); }

    void OnHeader(int format, int trackCount, int division) override
    {
        Record("Header", {format, trackCount, division});
    }
    void OnTrackStart(int number, unsigned length, int channel) override
    {
        Record("TrackStart", {number, static_cast<long long>(length), channel});
    }
    void OnTrackEnd(int number) override { Record("TrackEnd", {number}); }
    void OnDeltaTime(unsigned delta) override
    {
        // Added before recording, so a Delta line already carries its own delta: after deltas of
        // 10 and 5 the second Delta line and the events behind it all have time 15.
        time += delta;
        Record("Delta", {delta});
    }
    void OnLongEventInFile(int status, FILE* file, int offset, unsigned length) override
    {
        // Only the place of the data is logged. The handle is neither read nor moved here, so
        // recording can't disturb the reader's position.
        Record("LongEventInFile " + Hex(status) + Range(file, offset, length));
    }
    void OnRawEvent(int status, unsigned length, const unsigned char* data) override
    {
        Record("Raw " + Hex(status) + " " + std::to_string(length) + HexBytes(data, length));
    }
    void OnMetaInFile(int type, FILE* file, int offset, unsigned length) override
    {
        Record("MetaInFile " + Hex(type) + Range(file, offset, length));
    }
    void OnMetaEvent(int type, unsigned length, const unsigned char* data) override
    {
        Record("Meta " + Hex(type) + " " + std::to_string(length) + HexBytes(data, length));
    }
    void OnTextEvent(int type, unsigned length, const char* name, const unsigned char* data) override
    {
        // The type is decimal here, unlike the hex of the Meta lines. A null name is replaced
        // because appending a null pointer to a std::string is undefined.
        Record("Text " + std::to_string(type) + " " + std::to_string(length) + " " + (name ? name : "(null)") +
               HexBytes(data, length));
    }
    void OnEndOfTrack() override { Record("EndOfTrack"); }
    void OnChannelPrefix(int channel) override { Record("ChannelPrefix", {channel}); }
    void OnPortPrefix(int port) override { Record("PortPrefix", {port}); }
    void OnSequenceNumber(int number) override { Record("SequenceNumber", {number}); }
    void OnSmpteOffset(int rate, int hours, int minutes, int seconds, int frames, int subframes) override
    {
        Record("SmpteOffset", {rate, hours, minutes, seconds, frames, subframes});
    }
    void OnTimeSignature(int numerator, int denominator, int clocks, int thirtySeconds) override
    {
        Record("TimeSignature", {numerator, denominator, clocks, thirtySeconds});
    }
    void OnTempo(unsigned microseconds) override { Record("Tempo", {microseconds}); }
    void OnKeySignature(int sf, int mi) override { Record("KeySignature", {sf, mi}); }
    void OnProgramChange(int channel, int program) override { Record("ProgramChange", {channel, program}); }
    // Logs the controller number, which the callbacks named after one controller leave out: there
    // the first word of the line tells which it was.
    void OnController(int channel, int controller, int value) override
    {
        Record("Controller", {channel, controller, value});
    }
    void OnBankSelect(int channel, int value) override { Record("BankSelect", {channel, value}); }
    void OnModulation(int channel, int value) override { Record("Modulation", {channel, value}); }
    void OnBreath(int channel, int value) override { Record("Breath", {channel, value}); }
    void OnFootController(int channel, int value) override { Record("FootController", {channel, value}); }
    void OnPortamentoTime(int channel, int value) override { Record("PortamentoTime", {channel, value}); }
    void OnDataEntry(int channel, int value) override { Record("DataEntry", {channel, value}); }
    void OnVolume(int channel, int value) override { Record("Volume", {channel, value}); }
    void OnPan(int channel, int value) override { Record("Pan", {channel, value}); }
    void OnExpression(int channel, int value) override { Record("Expression", {channel, value}); }
    void OnBankSelectLsb(int channel, int value) override { Record("BankSelectLsb", {channel, value}); }
    void OnSustain(int channel, int value) override { Record("Sustain", {channel, value}); }
    void OnReverb(int channel, int value) override { Record("Reverb", {channel, value}); }
    void OnChorus(int channel, int value) override { Record("Chorus", {channel, value}); }
    void OnDataIncrement(int channel, int value) override { Record("DataIncrement", {channel, value}); }
    void OnDataDecrement(int channel, int value) override { Record("DataDecrement", {channel, value}); }
    void OnRpnLsb(int channel, int value) override { Record("RpnLsb", {channel, value}); }
    void OnRpnMsb(int channel, int value) override { Record("RpnMsb", {channel, value}); }
    void OnPitchBendRange(int channel, int semitones) override { Record("PitchBendRange", {channel, semitones}); }
    // The line names the callback that was made, whatever the velocity, so a test sees whether the
    // reader chose OnNoteOn or OnNoteOff.
    void OnNoteOn(int channel, int note, int velocity) override { Record("NoteOn", {channel, note, velocity}); }
    void OnNoteOff(int channel, int note, int velocity) override { Record("NoteOff", {channel, note, velocity}); }
    void OnPitchBend(int channel, int value) override { Record("PitchBend", {channel, value}); }
    void OnPolyPressure(int channel, int note, int value) override { Record("PolyPressure", {channel, note, value}); }
    void OnChannelPressure(int channel, int value) override { Record("ChannelPressure", {channel, value}); }
    void OnSongPosition(int value) override { Record("SongPosition", {value}); }
    void OnSongSelect(int song) override { Record("SongSelect", {song}); }
    void OnTuneRequest() override { Record("TuneRequest"); }
    void OnClock() override { Record("Clock"); }
    void OnStart() override { Record("Start"); }
    void OnContinue() override { Record("Continue"); }
    void OnStop() override { Record("Stop"); }
    void OnActiveSensing() override { Record("ActiveSensing"); }
    void OnSysexInFile(FILE* file, int offset, unsigned length) override
    {
        Record("SysexInFile" + Range(file, offset, length));
    }
    void OnSysex(unsigned length, const unsigned char* data) override
    {
        Record("Sysex " + std::to_string(length) + HexBytes(data, length));
    }
    void OnXgReset() override { Record("XgReset"); }
    void OnGmReset() override { Record("GmReset"); }
    void OnGsReset() override { Record("GsReset"); }
    void OnGsExit() override { Record("GsExit"); }
    void OnFileEnd() override { Record("FileEnd"); }
    // Leaves time alone; only OnDeltaTime counts ticks.
    void OnHugeDelta(unsigned delta) override { Record("HugeDelta", {delta}); }
    void OnProgress(int percent) override { Record("Progress", {percent}); }

    // Field access for tests.
    unsigned Tempo() const { return tempo; }
    int TrackChannel() const { return trackChannel; }
    int RunningStatus() const { return runningStatus; }

private:
    void Record(std::string text) { lines.push_back({time, std::move(text)}); }
    // Takes int and unsigned arguments alike, as long long holds both without loss: "NoteOn" with
    // {0, 60, 100} becomes "NoteOn 0 60 100", and negative values keep their sign.
    void Record(const char* name, std::initializer_list<long long> args)
    {
        std::string text = name;
        for (long long arg : args)
            text += " " + std::to_string(arg);
        Record(text);
    }
    // Two digits from the low eight bits, higher ones being dropped: 0x3C gives '3' and 'C'.
    static std::string HexByte(unsigned value)
    {
        static const char digits[] = "0123456789ABCDEF";
        return {digits[(value >> 4) & 0x0F], digits[value & 0x0F]};
    }
    static std::string Hex(int value) { return "0x" + HexByte(static_cast<unsigned>(value)); }
    // Each byte brings its own leading space, so callers add no separator and a length of 0 leaves
    // no trailing blank; data is then not touched.
    static std::string HexBytes(const unsigned char* data, unsigned length)
    {
        std::string text;
        for (unsigned i = 0; i < length; ++i)
            text += " " + HexByte(data[i]);
        return text;
    }
    // The range and whether it is in the reader's own file: " 22 1024", or " other-file 22 1024".
    std::string Range(FILE* file, int offset, unsigned length) const
    {
        // Compares handles, not paths: the same file opened a second time counts as another file.
        return std::string(file == File() ? "" : " other-file") + " " + std::to_string(offset) + " " +
               std::to_string(length);
    }
};
