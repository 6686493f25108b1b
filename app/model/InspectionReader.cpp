// InspectionReader: the callbacks that count, the clocks that time, and the close of the read.
#include "app/model/InspectionReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/model/GeneralMidi.h"
#include "app/model/PianoRollGrid.h"
#include "engine/MidiBytes.h"

using namespace MidiBytes;

namespace {

constexpr unsigned char kTrackTagBytes[] = {'M', 'T', 'r', 'k'};
// Stands for a silent pitch in noteStarts_; 0 could not, being a valid start tick.
constexpr uint64_t kNotSounding = UINT64_MAX;

// Full decoding of metas; every controller to OnController and every sysex undecoded, which the
// inspection does not tell apart.
constexpr unsigned kInspectionFlags = GenericControllers | GenericSysex;

// Caps the copy at kTextBytes and keeps the bytes as they are, so zero bytes stay in and a
// multibyte character may be cut in two.
std::string Cut(const unsigned char* data, unsigned length)
{
    return std::string(reinterpret_cast<const char*>(data), std::min<size_t>(length, Inspection::kTextBytes));
}

}  // namespace

// The result is filled in place and must outlive the reader, as must the roll when one is given.
// track_ starts at headerPhase_ so that it points at a valid record before the first track begins.
InspectionReader::InspectionReader(const std::string& path, Inspection& result, PianoRollGrid* roll)
    : MidiReader(path.c_str(), nullptr, ReadWindowed), result_(result), roll_(roll), track_(&headerPhase_)
{
    flags = kInspectionFlags;
    // A folder opens for reading and then fails every read, which would pass for a missing header.
    std::error_code ignored;
    // The reason is copied from errno at once, since later library calls may overwrite it; Inspect
    // turns it into the report.
    if (!File())
        openError_ = errno;
    else if (std::filesystem::is_directory(path, ignored))
        openError_ = EISDIR;
    // StartNote, EndNote and EndSoundingNotes use this table and roll_ without checking them, so
    // they may run only when a roll was given.
    if (roll_)
        noteStarts_.assign(kChannels * PianoRollGrid::kPitches, kNotSounding);
}

// ReadFile drives the callbacks, which fill the result as the bytes pass; Finish then needs its
// return value to settle the status and the totals. A failed open ends here with just the error
// set, without an offset, as there is no byte to point at.
void InspectionReader::Inspect()
{
    if (openError_ != 0) {
        result_.error = ReaderReport{std::string("cannot open the file: ") + std::strerror(openError_), std::nullopt};
        return;
    }
    result_.fileSize = FileSize();
    Finish(ReadFile());
}

// inHeader_ is on just for the base class's read, so that ReportOffset takes chunkStart instead of
// eventStart. Finish later consults headerRead_ to decide whether the values from OnHeader count.
bool InspectionReader::ReadHeader()
{
    inHeader_ = true;
    headerRead_ = MidiReader::ReadHeader();
    inHeader_ = false;
    return headerRead_;
}

long long InspectionReader::ReportOffset(bool error) const
{
    // The header's reports point at "MThd" (0 while it has not been found), a track's at the event
    // or the chunk header being read (eventStart), unless an error came from reading past the end
    // of the file, as a delta cut off there does: then at that end, where the bytes ran out. A chunk
    // length can point past the end of the file as well.
    long long offset = inHeader_ ? chunkStart : eventStart;
    // In a file of 100 bytes, with eventStart at 90 and position at 100, an error is reported at
    // 100 but a warning at 90.
    if (error && position >= FileSize())
        offset = FileSize();
    return std::min<long long>(offset, FileSize());
}

// A later error replaces an earlier one, so the result holds the last one reported.
void InspectionReader::Error(const char* message)
{
    result_.error = ReaderReport{message, ReportOffset(true)};
}

// The list stops growing at kWarningsKept while the count goes on, so warningCount may exceed the
// size of the list.
void InspectionReader::Warning(const char* message)
{
    if (result_.warnings.size() < Inspection::kWarningsKept)
        result_.warnings.push_back(ReaderReport{message, ReportOffset(false)});
    ++result_.warningCount;
}

void InspectionReader::OnHeader(int format, int trackCount, int division)
{
    result_.format = format;
    result_.declaredTracks = trackCount;
    result_.division = division;
    result_.headerOffset = chunkStart;
    fileClock_ = MidiClock(division);
    // The table exists for format 1 alone, and Set takes an empty table as the sign to do nothing.
    if (format == 1)
        settings_.assign(kChannels * kSettings, SettingOwner{});
    // With the header at offset kTagSize or later, the file's first bytes lie wholly before it.
    // They are kept as a tag if all are printable: a file that opens with "RIFF" and has its
    // header at offset 20 gives "RIFF".
    if (chunkStart >= kTagSize) {
        const unsigned char* lead = Window(0, kTagSize);
        if (lead && std::all_of(lead, lead + kTagSize, [](unsigned char c) { return std::isprint(c); }))
            result_.leadingTag.assign(reinterpret_cast<const char*>(lead), kTagSize);
    }
}

void InspectionReader::OnTrackStart(int trackNumber, unsigned length, int)
{
    result_.tracks.emplace_back();
    // emplace_back may move the earlier records, so the pointer is taken anew for each track and
    // must not be kept past the next one.
    track_ = &result_.tracks.back();
    track_->number = trackNumber;
    // The position is already behind the chunk header here, so the subtraction leads back to the
    // chunk's tag.
    track_->offset = position - kChunkHeaderSize;
    track_->length = length;
    unfinished_.OnTrackStart(length, position);
    counts_.fill(ChannelCounts{});
    events_ = 0;
    tick_ = 0;
    // Each track of format 2 is a song of its own, so its clock starts again at the default tempo
    // and signature. The division is set by then, as OnHeader comes before the tracks.
    if (result_.format == 2) {
        songClock_ = MidiClock(*result_.division);
        if (roll_)
            roll_->AddMark(songOffset_, PianoRollGrid::kSongMark);
    }
}

void InspectionReader::OnTrackEnd(int)
{
    // Finish looks at this flag to tell a track already closed here from one cut short, which it
    // must close itself.
    track_->complete = true;
    FinishTrack();
}

// Moves the running counts of the track into its record. It must run once per track: a second call
// would append the channels again and, in format 2, advance songOffset_ twice.
void InspectionReader::FinishTrack()
{
    track_->endTicks = tick_;
    track_->events = events_;
    for (int channel = 0; channel < kChannels; ++channel) {
        ChannelCounts& counts = counts_[static_cast<size_t>(channel)];
        if (counts.messages == 0)
            continue;
        ChannelUse use;
        use.channel = channel;
        use.messages = counts.messages;
        use.notes = counts.notes;
        // Without notes the low and high note keep their defaults instead of taking meaningless
        // values from the counters.
        if (counts.notes > 0) {
            use.lowNote = counts.lowNote;
            use.highNote = counts.highNote;
        }
        use.programs = std::move(counts.programs);
        track_->channels.push_back(std::move(use));
        track_->notes += counts.notes;
        result_.usedChannels.set(static_cast<size_t>(channel));
    }
    if (result_.format == 2) {
        track_->seconds = songClock_.SecondsAt(tick_);
        track_->bars = songClock_.BarsAt(tick_);
    }
    if (roll_) {
        // Notes still sounding need the offset of the current song, so they are closed before
        // songOffset_ moves on.
        EndSoundingNotes();
        roll_->SetEnd(songOffset_ + tick_);
        // The roll lays songs end to end: after songs of 960 and 480 ticks, the second starts at
        // 960 and the roll ends at 1440.
        if (result_.format == 2)
            songOffset_ += tick_;
    }
}

// A clock needs its events in time order. The tracks of format 1 each start again at tick 0, so
// the first alone feeds fileClock_; tempo and time signature events of later tracks are listed
// without seconds.
bool InspectionReader::TrackIsTimed() const
{
    return result_.format == 2 || track_->number == 1;
}

void InspectionReader::AddToTempoMap(const TempoMapEntry& entry)
{
    if (result_.tempoMap.size() < Inspection::kTempoMapKept)
        result_.tempoMap.push_back(entry);
    ++result_.tempoMapCount;
    // The roll gets its mark even when the list is full, so it can show more tempo changes than
    // tempoMap holds.
    if (roll_ && entry.kind == TempoMapEntry::Tempo)
        roll_->AddMark(songOffset_ + entry.tick, PianoRollGrid::kTempoMark);
}

void InspectionReader::OnTempo(unsigned microsecondsPerQuarter)
{
    TempoMapEntry entry;
    entry.track = track_->number;
    entry.tick = tick_;
    entry.tempo = microsecondsPerQuarter;
    if (TrackIsTimed()) {
        MidiClock& clock = result_.format == 2 ? songClock_ : fileClock_;
        entry.seconds = clock.SecondsAt(tick_);
        clock.SetTempo(tick_, microsecondsPerQuarter);
    }
    AddToTempoMap(entry);
}

void InspectionReader::OnTimeSignature(int numerator, int denominator, int, int)
{
    TempoMapEntry entry;
    entry.kind = TempoMapEntry::TimeSignature;
    entry.track = track_->number;
    entry.tick = tick_;
    entry.numerator = numerator;
    entry.denominator = denominator;
    if (TrackIsTimed()) {
        MidiClock& clock = result_.format == 2 ? songClock_ : fileClock_;
        entry.seconds = clock.SecondsAt(tick_);
        // The clock ignores a numerator or denominator of 0, but the entry is listed below all the
        // same.
        clock.SetTimeSignature(tick_, numerator, denominator);
    }
    AddToTempoMap(entry);
}

void InspectionReader::OnKeySignature(int sf, int mi)
{
    Sample(result_.keySignatures, KeySignatureName(sf, mi));
}

// Keeps the first kTextsKept texts and counts the rest; equal texts are neither merged nor
// skipped.
void InspectionReader::Sample(TextSamples& samples, const std::string& text)
{
    if (samples.first.size() < Inspection::kTextsKept)
        samples.first.push_back(text);
    ++samples.count;
}

void InspectionReader::OnText(int type, const std::string& text)
{
    switch (type) {
    case kMetaText:
        Sample(result_.texts, text);
        break;
    case kMetaCopyright:
        Sample(result_.copyrights, text);
        break;
    case kMetaTrackName:
        // The first name of a track stays, even an empty one; later names are dropped without
        // being counted.
        if (!track_->name)
            track_->name = text;
        break;
    case kMetaInstrument:
        Sample(result_.instruments, text);
        break;
    case kMetaLyric:
        Sample(result_.lyrics, text);
        break;
    case kMetaMarker:
        Sample(result_.markers, text);
        break;
    case kMetaCuePoint:
        Sample(result_.cuePoints, text);
        break;
    default:
        Sample(result_.otherTexts, text);
        break;
    }
}

void InspectionReader::OnTextEvent(int type, unsigned length, const char*, const unsigned char* data)
{
    OnText(type, Cut(data, length));
}

// A text too long for the window: its first kTextBytes through the handle, which the stream
// finds moved and seeks back on its next read.
void InspectionReader::OnMetaInFile(int type, FILE* file, int offset, unsigned length)
{
    // Long metas of other types may arrive here too; they hold no text and are passed over.
    if (type < kMetaText || type > kMetaLastText)
        return;
    std::string text(std::min<size_t>(length, Inspection::kTextBytes), '\0');
    // A failed seek gives an empty text and a short read gives the bytes it got; either way OnText
    // still counts the text.
    if (std::fseek(file, offset, SEEK_SET) != 0)
        text.clear();
    else
        text.resize(std::fread(&text[0], 1, text.size(), file));
    OnText(type, text);
}

void InspectionReader::OnProgramChange(int channel, int program)
{
    Count(channel);
    std::vector<unsigned char>& programs = counts_[static_cast<size_t>(channel)].programs;
    // The list holds each program once, in the order of first use.
    if (std::find(programs.begin(), programs.end(), program) == programs.end())
        programs.push_back(static_cast<unsigned char>(program));
    Set(channel, kProgramSetting, program);
}

void InspectionReader::OnController(int channel, int controller, int value)
{
    Count(channel);
    // Controller numbers serve directly as setting indexes, so the other settings must lie behind
    // them in the channel's row.
    Set(channel, controller, value);
}

void InspectionReader::OnPitchBend(int channel, int value)
{
    Count(channel);
    Set(channel, kPitchBendSetting, value);
}

void InspectionReader::OnPolyPressure(int channel, int note, int value)
{
    Count(channel);
    // The mask keeps the index within the 128 poly pressure slots, so that it cannot run into the
    // program setting.
    Set(channel, kPolyPressureSettings + (note & 0x7F), value);
}

void InspectionReader::OnChannelPressure(int channel, int value)
{
    Count(channel);
    Set(channel, kChannelPressureSetting, value);
}

// Format 1: a setting of a channel that another track last set to another value.
void InspectionReader::Set(int channel, int setting, int value)
{
    if (settings_.empty())
        return;
    SettingOwner& owner = settings_[static_cast<size_t>(channel) * kSettings + static_cast<size_t>(setting)];
    int track = track_->number;
    // Track 0 means not set yet. If track 2 sets controller 7 of a channel to 100 and track 3 sets
    // it to 90, one conflict between 2 and 3 is recorded; when the setting changes hands again,
    // the flag keeps it from being counted twice.
    if (owner.track != 0 && owner.track != track && owner.value != value && !owner.conflicting) {
        owner.conflicting = true;
        if (result_.conflicts.size() < Inspection::kConflictsKept) {
            // The chain of comparisons relies on the order of the constants: controllers, then
            // poly pressures, then the program and the remaining settings.
            std::string name = setting < kPolyPressureSettings ? "controller " + std::to_string(setting)
                               : setting < kProgramSetting
                                   ? "poly pressure of note " + std::to_string(setting - kPolyPressureSettings)
                               : setting == kProgramSetting         ? "program"
                               : setting == kChannelPressureSetting ? "channel pressure"
                                                                    : "pitch bend";
            result_.conflicts.push_back(ChannelConflict{channel, owner.track, track, name});
        }
        ++result_.conflictCount;
    }
    // The owner changes even without a conflict. Tracks are read one after another, so "last"
    // means last in reading order, not in playing time.
    owner.track = track;
    owner.value = value;
}

void InspectionReader::StartNote(int channel, int note)
{
    if (note >= PianoRollGrid::kPitches)
        return;
    int key = channel * PianoRollGrid::kPitches + note;
    uint64_t& start = noteStarts_[static_cast<size_t>(key)];
    // A pitch struck again before its end closes the earlier note at this tick and starts a new
    // one. Its key is already in sounding_, so it is not added again.
    if (start != kNotSounding)
        roll_->AddNote(channel, note, songOffset_ + start, songOffset_ + tick_);  // struck again
    else
        sounding_.push_back(key);
    start = tick_;
}

void InspectionReader::EndNote(int channel, int note)
{
    if (note >= PianoRollGrid::kPitches)
        return;
    uint64_t& start = noteStarts_[static_cast<size_t>(channel * PianoRollGrid::kPitches + note)];
    // A note end without a start is ignored. The key of an ended note stays in sounding_, where
    // EndSoundingNotes passes over it.
    if (start == kNotSounding)
        return;
    roll_->AddNote(channel, note, songOffset_ + start, songOffset_ + tick_);
    start = kNotSounding;
}

// Notes still on when their track ends sound to its end.
void InspectionReader::EndSoundingNotes()
{
    // A key may be listed twice if its pitch ended and was struck again. The first visit resets
    // the start, so the note is added once; quotient and remainder undo the sum made in StartNote.
    for (int key : sounding_) {
        uint64_t& start = noteStarts_[static_cast<size_t>(key)];
        if (start != kNotSounding)
            roll_->AddNote(key / PianoRollGrid::kPitches, key % PianoRollGrid::kPitches, songOffset_ + start,
                           songOffset_ + tick_);
        start = kNotSounding;
    }
    sounding_.clear();
}

void InspectionReader::Finish(bool read)
{
    if (!headerRead_) {
        // A header cut short still reaches OnHeader with what could be read: none of it holds.
        result_.status = InspectionStatus::NotMidi;
        result_.format.reset();
        result_.division.reset();
        result_.declaredTracks = 0;
        return;
    }
    // The check looks for data behind the counted tracks, so it makes sense only where the read
    // reached their end. It may set an error, hence its place before the damage is judged.
    if (read)
        CheckFinished();
    const bool damaged = !read || result_.error;
    result_.status = damaged ? InspectionStatus::Damaged : InspectionStatus::Ok;
    const bool cutShort = !read && !result_.tracks.empty() && !result_.tracks.back().complete;
    // The roll marks where the read stopped: in the track it cut short, else after all that was read.
    const uint64_t stoppedAt = cutShort ? songOffset_ + tick_ : UINT64_MAX;
    if (cutShort)
        FinishTrack();  // the track the damage cut short, as far as it was read
    if (damaged && roll_) {
        // The mark goes no further than the last tick of the roll: with an end at 960, at most
        // 959. FinishTrack has to set that end first.
        uint64_t last = roll_->EndTick() > 0 ? roll_->EndTick() - 1 : 0;
        roll_->AddMark(std::min(stoppedAt, last), PianoRollGrid::kDamageMark);
    }
    result_.tracksFound = static_cast<int>(result_.tracks.size());
    if (read)
        CountFurtherTracks();

    const TrackInspection* longest = nullptr;
    for (const TrackInspection& track : result_.tracks) {
        result_.notes += track.notes;
        // Of several tracks equally long in ticks, the first one wins.
        if (!longest || track.endTicks > longest->endTicks)
            longest = &track;
        if (track.seconds && (!result_.durationSeconds || *track.seconds > *result_.durationSeconds))
            result_.durationSeconds = track.seconds;
    }
    result_.durationTicks = longest ? longest->endTicks : 0;
    // For format 2 the duration is that of one song, not the sum: the most seconds from the loop
    // above, the bars from the song with the most ticks, which can be another one. Without any
    // track it is the clock's start, or null when the division gives no time.
    if (*result_.format == 2) {
        if (longest)
            result_.durationBars = longest->bars;
        else
            result_.durationSeconds = fileClock_.SecondsAt(0);
    } else {
        // Every tempo of the first track lies before its end, so before the file's.
        result_.durationSeconds = fileClock_.SecondsAt(result_.durationTicks);
        result_.durationBars = fileClock_.BarsAt(result_.durationTicks);
    }
}

bool InspectionReader::TrackTagAt(long long offset)
{
    // The bounds are checked in long long before the offset is narrowed to int for Window.
    if (offset < 0 || offset + static_cast<long long>(sizeof kTrackTagBytes) > FileSize())
        return false;
    const unsigned char* tag = Window(static_cast<int>(offset), sizeof kTrackTagBytes);
    return tag && std::memcmp(tag, kTrackTagBytes, sizeof kTrackTagBytes) == 0;
}

void InspectionReader::CheckFinished()
{
    // The search begins where the last counted track ended and calls back into TrackTagAt to test
    // offsets.
    UnfinishedWrite::Finding finding =
        unfinished_.Find(position, FileSize(), [this](long long at) { return TrackTagAt(at); });
    if (finding.sign == UnfinishedWrite::kUncountedTrack)
        result_.error =
            ReaderReport{"unfinished file: a track chunk follows the last one the header counts", finding.offset};
    else if (finding.sign == UnfinishedWrite::kUnsizedTrack)
        result_.error = ReaderReport{"unfinished file: data follow a track of length 0", finding.offset};
}

// Track chunks after those the header counts, chunk by chunk to the end of the file.
void InspectionReader::CountFurtherTracks()
{
    long long at = position;
    // Each round advances by at least a chunk header, so the loop ends even on chunks of length 0.
    // Chunks with other tags are skipped by their length and not counted.
    while (at + kChunkHeaderSize <= FileSize()) {
        const unsigned char* chunk = Window(static_cast<int>(at), kChunkHeaderSize);
        if (!chunk)
            break;
        if (std::memcmp(chunk, kTrackTagBytes, sizeof kTrackTagBytes) == 0)
            ++result_.tracksFound;
        // The length is big-endian: bytes 0, 0, 1, 2 give 258. Widening to unsigned first keeps a
        // high byte of 0x80 or more from overflowing an int.
        unsigned length = unsigned{chunk[4]} << 24 | unsigned{chunk[5]} << 16 | unsigned{chunk[6]} << 8 | chunk[7];
        at += kChunkHeaderSize + static_cast<long long>(length);
    }
}
