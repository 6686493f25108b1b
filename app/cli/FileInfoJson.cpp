// FileInfoJson: the members in the order the manual page lists them.
#include "app/cli/FileInfoJson.h"

#include "app/cli/JsonWriter.h"
#include "app/model/FileInfoText.h"
#include "app/model/GeneralMidi.h"

namespace {

// Writes what was learned about one MIDI file as a single JSON object. FileInfoJson opens the
// object and walks through the FileInfo, and the helpers append their part to the same JsonWriter,
// so the order of the calls is the order of the members. Members that do not apply are still
// named, with an empty optional or an explicit null, and a file that could not be read in full
// goes through the same steps. Channels are counted from 0 in the data and from 1 in the output.
constexpr double kMicrosecondsPerMinute = 60e6;

// Widens to the optional long long that the number members here are given; an empty value stays
// empty.
std::optional<long long> Optional(const std::optional<int>& value)
{
    return value ? std::optional<long long>(*value) : std::nullopt;
}

// Bars and beats become one string, such as "12:3", not a number.
void WriteBars(JsonWriter& json, const char* name, const std::optional<BarsBeats>& bars)
{
    json.Key(name);
    if (bars)
        json.String(std::to_string(bars->bars) + ":" + std::to_string(bars->beats));
    else
        json.Null();
}

// Writes the array alone, so the caller must have written its key just before. Bits 0 and 9 give
// [1,10], in rising order whatever order the channels were met in.
void WriteChannelNumbers(JsonWriter& json, const std::bitset<16>& channels)
{
    json.BeginArray();
    for (size_t channel = 0; channel < channels.size(); ++channel) {
        if (channels.test(channel))
            json.Int(static_cast<long long>(channel) + 1);
    }
    json.EndArray();
}

void WriteChannelUse(JsonWriter& json, const ChannelUse& use)
{
    json.BeginObject();
    json.Key("channel").Int(use.channel + 1);
    // Compared with the stored channel, which counts from 0, not with the number written above.
    json.Key("percussion").Bool(use.channel == kPercussionChannel);
    json.Key("messages").Unsigned(use.messages);
    json.Key("notes").Unsigned(use.notes);
    // Without notes the lowest and highest note have no meaning, so neither field is passed on.
    json.Member("low_note", use.notes ? std::optional<long long>(use.lowNote) : std::nullopt);
    json.Member("high_note", use.notes ? std::optional<long long>(use.highNote) : std::nullopt);
    json.Key("programs").BeginArray();
    for (unsigned char program : use.programs) {
        json.BeginObject();
        // The program is written as stored, without the 1 that channels get; the name depends on
        // the channel as well.
        json.Key("program").Int(program);
        json.Key("name").String(ProgramName(use.channel, program));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void WriteTrack(JsonWriter& json, const TrackInfo& track)
{
    // Gathers the channels into a set for the short "channels" list; "channel_details" below gives
    // the same channels with their figures, in the order of track.channels. set throws for a
    // channel outside 0 to 15.
    std::bitset<16> channels;
    for (const ChannelUse& use : track.channels)
        channels.set(static_cast<size_t>(use.channel));
    json.BeginObject();
    json.Key("number").Int(track.number);
    json.Member("name", track.name);
    json.Key("events").Unsigned(track.events);
    json.Key("notes").Unsigned(track.notes);
    json.Key("channels");
    WriteChannelNumbers(json, channels);
    json.Key("end_ticks").Unsigned(track.endTicks);
    json.Key("offset").Int(track.offset);
    json.Key("length").Unsigned(track.length);
    json.Key("complete").Bool(track.complete);
    json.Member("seconds", track.seconds);
    WriteBars(json, "bars", track.bars);
    json.Key("channel_details").BeginArray();
    for (const ChannelUse& use : track.channels)
        WriteChannelUse(json, use);
    json.EndArray();
    json.EndObject();
}

// The members after "seconds" differ by kind: a reader has to look at "kind" before it asks for
// "tempo" or "numerator".
void WriteTempoEntry(JsonWriter& json, const TempoMapEntry& entry)
{
    json.BeginObject();
    bool tempo = entry.kind == TempoMapEntry::Tempo;
    json.Key("kind").String(tempo ? "tempo" : "time_signature");
    json.Key("track").Int(entry.track);
    json.Key("tick").Unsigned(entry.tick);
    json.Member("seconds", entry.seconds);
    if (tempo) {
        json.Key("tempo").Unsigned(entry.tempo);
        // A MIDI tempo is in microseconds per quarter note: 500000 gives 60000000 / 500000 = 120
        // beats per minute. A tempo of 0 has no such value and must not reach the division.
        json.Member("bpm", entry.tempo ? std::optional<double>(kMicrosecondsPerMinute / entry.tempo) : std::nullopt);
    } else {
        json.Key("numerator").Int(entry.numerator);
        json.Key("denominator").Int(entry.denominator);
    }
    json.EndObject();
}

// "count" comes from its own field and not from the length of "first", so the two may differ.
void WriteSamples(JsonWriter& json, const char* name, const TextSamples& samples)
{
    json.Key(name).BeginObject();
    json.Key("count").Unsigned(samples.count);
    json.Key("first").BeginArray();
    for (const std::string& text : samples.first)
        json.String(text);
    json.EndArray();
    json.EndObject();
}

// Describes the conversion that suits the file's format: 0 goes to 1, the others go to 0. The
// members after "target_format" depend on the format.
void WriteConversion(JsonWriter& json, const FileInfo& inspection)
{
    json.Key("conversion");
    // This return also guards the switch below, which reads format without a test: an Ok status
    // must come with a format.
    if (inspection.status != FileInfoStatus::Ok) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("summary").String(ConversionPreview(inspection));
    switch (*inspection.format) {
    case 0:
        json.Key("target_format").Int(1);
        // One track more than there are channels in use: 3 channels make 4 tracks.
        json.Key("tracks").Unsigned(inspection.usedChannels.count() + 1);
        json.Key("channels");
        WriteChannelNumbers(json, inspection.usedChannels);
        break;
    case 1:
        json.Key("target_format").Int(0);
        // Conflicts between tracks over a channel's settings decide this flag; it follows the
        // counter, not the list of conflicts written below.
        json.Key("exact_matters").Bool(inspection.conflictCount > 0);
        json.Key("conflict_count").Unsigned(inspection.conflictCount);
        json.Key("conflicts").BeginArray();
        for (const ChannelConflict& conflict : inspection.conflicts) {
            json.BeginObject();
            json.Key("channel").Int(conflict.channel + 1);
            json.Key("tracks").BeginArray().Int(conflict.firstTrack).Int(conflict.secondTrack).EndArray();
            json.Key("setting").String(conflict.setting);
            json.EndObject();
        }
        json.EndArray();
        break;
    default:
        json.Key("target_format").Int(0);
        json.Key("songs").Unsigned(inspection.tracks.size());
        break;
    }
    json.EndObject();
}

// Writes a report as two members side by side. Without a report both are empty; a report that
// knows no offset still gives its message.
void WriteReport(JsonWriter& json, const char* messageName, const char* offsetName,
                 const std::optional<ReaderReport>& report)
{
    json.Member(messageName, report ? std::optional<std::string>(report->message) : std::nullopt);
    json.Member(offsetName, report ? report->offset : std::nullopt);
}

}  // namespace

std::string FileInfoJson(const std::string& path, const FileInfo& inspection)
{
    JsonWriter json;
    json.BeginObject();
    json.Key("path").String(path);
    json.Key("status").String(StatusName(inspection.status));
    json.Member("format", Optional(inspection.format));
    json.Member("division", Optional(inspection.division));
    json.Key("tracks").BeginArray();
    for (const TrackInfo& track : inspection.tracks)
        WriteTrack(json, track);
    json.EndArray();
    json.Key("notes").Unsigned(inspection.notes);
    json.Key("duration_ticks").Unsigned(inspection.durationTicks);
    json.Member("duration_seconds", inspection.durationSeconds);
    json.Key("warnings").BeginArray();
    for (const ReaderReport& warning : inspection.warnings)
        json.String(warning.message);
    json.EndArray();
    WriteReport(json, "error", "error_offset", inspection.error);
    // Runs parallel to "warnings": entry n here belongs to message n there. A warning without an
    // offset gets 0 instead of being left out, which would shift the later ones.
    json.Key("warning_offsets").BeginArray();
    for (const ReaderReport& warning : inspection.warnings)
        json.Int(warning.offset.value_or(0));
    json.EndArray();
    json.Key("warning_count").Unsigned(inspection.warningCount);
    json.Key("file_size").Int(inspection.fileSize);
    json.Key("header_offset").Int(inspection.headerOffset);
    json.Member("leading_tag",
                inspection.leadingTag.empty() ? std::nullopt : std::optional<std::string>(inspection.leadingTag));
    json.Key("tracks_declared").Int(inspection.declaredTracks);
    json.Key("tracks_found").Int(inspection.tracksFound);
    // The division means ticks per quarter note only when it is not in SMPTE form, so a file with
    // a division fills either this member or "smpte".
    bool ticks = inspection.division && !inspection.IsSmpte();
    json.Member("ticks_per_quarter", ticks ? Optional(inspection.division) : std::nullopt);
    json.Key("smpte");
    if (inspection.IsSmpte()) {
        json.BeginObject();
        json.Key("frames_per_second").Int(inspection.SmpteFrames());
        json.Key("ticks_per_frame").Int(inspection.TicksPerFrame());
        json.EndObject();
    } else {
        json.Null();
    }
    WriteBars(json, "duration_bars", inspection.durationBars);
    json.Key("tempo_map").BeginArray();
    for (const TempoMapEntry& entry : inspection.tempoMap)
        WriteTempoEntry(json, entry);
    json.EndArray();
    json.Key("tempo_map_count").Unsigned(inspection.tempoMapCount);
    json.Key("texts").BeginObject();
    // Each kind brings its key and a pointer to the FileInfo member with its samples, so the kinds
    // and their order are set by TextKinds and not here.
    for (const TextKind& kind : TextKinds())
        WriteSamples(json, kind.key, inspection.*kind.samples);
    json.EndObject();
    WriteConversion(json, inspection);
    json.EndObject();
    return json.Text();
}
