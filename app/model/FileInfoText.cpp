// FileInfoText: the report, section by section.
#include "app/model/FileInfoText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/model/GeneralMidi.h"
#include "app/model/MidiText.h"

namespace {

// Turns a finished FileInfo into report lines without changing it or keeping anything between
// calls. FileInfoLines sets the order: format and duration, the error, the conversion preview,
// then tracks, text samples and tempo map, and last the warnings. The small helpers return pieces
// of a line, while AddTrackLines and AddSamples append whole lines to the vector they are given.
// Where a list holds fewer entries than its count says, the count is printed and dots close the
// list.
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
constexpr double kMicrosecondsPerMinute = 60e6;
constexpr size_t kTempoLines = 32;  // of the tempo map; the JSON has every kept entry

// The format must hold exactly one conversion for a double. A result beyond 63 characters is cut,
// not written past the buffer.
std::string Printf(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Only a count of exactly 1 takes the singular, so zero reads "0 notes".
std::string Plural(uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Bits count channels from 0 and the text counts them from 1: bits 0 and 9 give "1, 10". No bits
// set gives an empty string.
std::string ChannelList(const std::bitset<16>& channels)
{
    std::string list;
    for (size_t channel = 0; channel < channels.size(); ++channel) {
        if (channels.test(channel))
            list += (list.empty() ? "" : ", ") + std::to_string(channel + 1);
    }
    return list;
}

std::string BarsText(const BarsBeats& bars)
{
    return Plural(bars.bars, "bar", "bars") + " " + Plural(bars.beats, "beat", "beats");
}

// What a track chunk is called: in format 2 each one is a song.
std::string TrackWord(const FileInfo& inspection)
{
    return inspection.format == 2 ? "song " : "track ";
}

std::string TempoEntryText(const FileInfo& inspection, const TempoMapEntry& entry)
{
    std::string text = "tick " + std::to_string(entry.tick);
    if (entry.seconds)
        text += " (" + FormatSeconds(*entry.seconds) + ")";
    if (entry.kind == TempoMapEntry::Tempo) {
        // A tempo of 0 would divide by zero, so it is put in words. Otherwise 500000 microseconds
        // per quarter give 60e6 / 500000, "120.00 bpm".
        std::string bpm = entry.tempo ? Printf("%.2f bpm", kMicrosecondsPerMinute / entry.tempo) : "no tempo";
        text += ": tempo " + bpm + " (" + std::to_string(entry.tempo) + " us)";
    } else {
        text += ": time signature " + std::to_string(entry.numerator) + "/" + std::to_string(entry.denominator);
    }
    return text + ", " + TrackWord(inspection) + std::to_string(entry.track);
}

std::string ChannelText(const ChannelUse& use)
{
    // Channels are stored from 0 and shown from 1; the program numbers below are shown as stored.
    std::string text = "channel " + std::to_string(use.channel + 1);
    if (use.channel == kPercussionChannel)
        text += " (percussion)";
    text += ": " + Plural(use.notes, "note", "notes");
    // A channel can carry messages without a single note, and then it has no lowest or highest
    // pitch to name.
    if (use.notes > 0)
        text += " " + NoteName(use.lowNote) + " to " + NoteName(use.highNote);
    // The first program brings the word and later ones only a semicolon: programs 0 and 40 read ",
    // program 0 ...; 40 ...", each followed by its name.
    for (size_t index = 0; index < use.programs.size(); ++index) {
        int program = use.programs[index];
        text += (index == 0 ? ", program " : "; ") + std::to_string(program) + " " + ProgramName(use.channel, program);
    }
    return text;
}

// Appends one line for the track, then one line per channel it uses, indented by two spaces to
// show the nesting.
void AddTrackLines(std::vector<std::string>& lines, const FileInfo& inspection, const TrackInfo& track)
{
    std::string text = TrackWord(inspection) + std::to_string(track.number);
    if (track.name)
        text += " " + QuotedText(*track.name);
    text += ": " + Plural(track.events, "event", "events") + ", " + Plural(track.notes, "note", "notes") +
            ", ends at tick " + std::to_string(track.endTicks);
    if (track.seconds)
        text += " (" + FormatSeconds(*track.seconds) + ")";
    if (!track.complete)
        text += ", cut short";
    lines.push_back(text);
    for (const ChannelUse& use : track.channels)
        lines.push_back("  " + ChannelText(use));
}

// A kind of text that never occurred adds no line. The number in parentheses counts all
// occurrences, while only the kept ones are listed: 12 found with 8 kept shows "(12):", eight
// samples and the dots.
void AddSamples(std::vector<std::string>& lines, const char* kind, const TextSamples& samples, bool quoted)
{
    if (samples.count == 0)
        return;
    std::string text = std::string(kind) + " (" + std::to_string(samples.count) + "):";
    for (const std::string& sample : samples.first)
        text += " " + (quoted ? QuotedText(sample) : sample);
    if (samples.count > samples.first.size())
        text += " ...";
    lines.push_back(text);
}

std::string ReportText(const ReaderReport& report)
{
    // An offset of 0 is still an offset and prints "byte 0: "; only a report without one is its
    // bare message.
    return report.offset ? "byte " + std::to_string(*report.offset) + ": " + report.message : report.message;
}

}  // namespace

const char* StatusName(FileInfoStatus status)
{
    switch (status) {
    case FileInfoStatus::Ok:
        return "ok";
    case FileInfoStatus::Damaged:
        return "damaged";
    default:
        return "not-midi";
    }
}

// Splits off the whole seconds first and rounds only the fraction, so the milliseconds can come
// out as 1000 and need a carry. Expects zero or more seconds.
std::string FormatSeconds(double seconds)
{
    double whole = std::floor(seconds);
    long long total = static_cast<long long>(whole);
    int milliseconds = static_cast<int>(std::lround((seconds - whole) * 1000));
    // For 59.9996 the fraction rounds to 1000 ms; the carry makes it 60 seconds and "1:00.000"
    // instead of "0:59.1000".
    if (milliseconds == 1000) {
        ++total;
        milliseconds = 0;
    }
    char text[64];
    long long hours = total / kSecondsPerHour;
    // The remainder is taken before the division: 3725 % 3600 is 125, and 125 / 60 gives 2
    // minutes.
    int minutes = static_cast<int>(total % kSecondsPerHour / kSecondsPerMinute);
    int rest = static_cast<int>(total % kSecondsPerMinute);
    if (hours > 0)
        std::snprintf(text, sizeof text, "%lld:%02d:%02d.%03d", hours, minutes, rest, milliseconds);
    else
        std::snprintf(text, sizeof text, "%d:%02d.%03d", minutes, rest, milliseconds);
    return text;
}

std::string NoteName(int note)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Keeps the table index below within 0 to 11, since the remainder of a negative note would be
    // negative.
    if (note < 0 || note > 127)
        return "";
    // Octaves start at -1: note 0 is "C-1", 60 is "C4" and 127 is "G9".
    return names[note % 12] + std::to_string(note / 12 - 1);
}

std::string DivisionText(const FileInfo& inspection)
{
    // The division is optional and is dereferenced below, so its absence must be settled first.
    if (!inspection.division)
        return "";
    if (inspection.IsSmpte())
        return "SMPTE " + std::to_string(inspection.SmpteFrames()) + " frames per second, " +
               std::to_string(inspection.TicksPerFrame()) + " ticks per frame";
    return std::to_string(*inspection.division) + " ticks per quarter note";
}

std::string QuotedText(const std::string& bytes)
{
    // The text is converted before it is escaped. Bytes of multi-byte UTF-8 characters are all
    // 0x80 or above, so going byte by byte leaves those characters whole.
    std::string text = "\"";
    for (char c : MidiTextToUtf8(bytes)) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character in the comparison with 0x20.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c == '\t') {
            text += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Needs five bytes with the terminator: 0x1B becomes \x1B.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

std::string ConversionPreview(const FileInfo& inspection)
{
    // The switch below dereferences the format unchecked, so a status of Ok must come with a
    // format.
    if (inspection.status != FileInfoStatus::Ok)
        return "";
    switch (*inspection.format) {
    case 0: {
        size_t channels = inspection.usedChannels.count();
        // The tempo track is the extra one: with channels 1 and 10 in use this reads "3 tracks, a
        // tempo track and one for each of channels 1, 10". With no channel in use only the tempo
        // track remains.
        std::string text = "to format 1: " + Plural(channels + 1, "track", "tracks") + ", a tempo track";
        if (channels > 0)
            text += " and one for each of channel" + std::string(channels == 1 ? " " : "s ") +
                    ChannelList(inspection.usedChannels);
        return text;
    }
    case 1: {
        if (inspection.conflictCount == 0)
            return "to format 0: no shared channel is set differently by two tracks; the exact merge adds nothing";
        // Needs at least one kept conflict whenever the count is above 0. The reader's Set keeps
        // the first ones and goes on counting past the limit, so the count may exceed the list.
        const ChannelConflict& first = inspection.conflicts.front();
        return "to format 0: " + Plural(inspection.conflictCount, "setting", "settings") +
               " of shared channels differ between tracks (first: channel " + std::to_string(first.channel + 1) + ", " +
               first.setting + ", tracks " + std::to_string(first.firstTrack) + " and " +
               std::to_string(first.secondTrack) + "); the exact merge re-sends them before notes";
    }
    // In format 2 each track is a song of its own and becomes its own file.
    default:
        return "to format 0: " + Plural(inspection.tracks.size(), "song file", "song files");
    }
}

std::vector<std::string> FileInfoLines(const FileInfo& inspection)
{
    std::vector<std::string> lines;
    // Without a format the header and duration lines have nothing to show, but an error and the
    // warnings still follow.
    if (!inspection.format) {
        lines.push_back("not a MIDI file");
    } else {
        lines.push_back("format " + std::to_string(*inspection.format) + ", " +
                        Plural(inspection.tracksFound, "track", "tracks") + " (" +
                        std::to_string(inspection.declaredTracks) + " declared), " + DivisionText(inspection));
        // A header further in means that other bytes precede it; their tag is quoted when one was
        // found.
        if (inspection.headerOffset > 0) {
            std::string wrapper = inspection.leadingTag.empty() ? "" : " (\"" + inspection.leadingTag + "\")";
            lines.push_back("header at byte " + std::to_string(inspection.headerOffset) + wrapper);
        }
        // Ticks are always given, seconds and bars only when known: "duration 0:10.000, 9600
        // ticks, 5 bars 0 beats, 12 notes".
        std::string duration = "duration ";
        if (inspection.durationSeconds)
            duration += FormatSeconds(*inspection.durationSeconds) + ", ";
        duration += Plural(inspection.durationTicks, "tick", "ticks");
        if (inspection.durationBars)
            duration += ", " + BarsText(*inspection.durationBars);
        lines.push_back(duration + ", " + Plural(inspection.notes, "note", "notes"));
    }
    // What matters most before a conversion comes first: what went wrong, and what it would write.
    if (inspection.error)
        lines.push_back("error: " + ReportText(*inspection.error));
    std::string preview = ConversionPreview(inspection);
    if (!preview.empty())
        lines.push_back("conversion " + preview);
    if (inspection.format) {
        for (const TrackInfo& track : inspection.tracks)
            AddTrackLines(lines, inspection, track);
        // Each kind names its list by a pointer to a member of FileInfo, so the table from
        // TextKinds decides which lists appear and in what order.
        for (const TextKind& kind : TextKinds())
            AddSamples(lines, kind.label, inspection.*kind.samples, kind.quoted);
        if (inspection.tempoMapCount > 0) {
            lines.push_back("tempo map (" + std::to_string(inspection.tempoMapCount) + "):");
            size_t shown = std::min(inspection.tempoMap.size(), kTempoLines);
            for (size_t index = 0; index < shown; ++index)
                lines.push_back("  " + TempoEntryText(inspection, inspection.tempoMap[index]));
            // Compares with the full count, so the dots cover both limits: entries the inspection
            // did not keep and kept ones past kTempoLines. With 40 entries, 32 are shown.
            if (inspection.tempoMapCount > shown)
                lines.push_back("  ...");
        }
    }
    // Stands outside the test for a format, so that a file without a readable header shows its
    // warnings too.
    if (inspection.warningCount > 0) {
        lines.push_back("warnings (" + std::to_string(inspection.warningCount) + "):");
        for (const ReaderReport& warning : inspection.warnings)
            lines.push_back("  " + ReportText(warning));
        if (inspection.warningCount > inspection.warnings.size())
            lines.push_back("  ...");
    }
    return lines;
}
