// FileInfoReader: the callbacks that count, the clocks that time, and the close of the read.
#include "app/model/FileInfoReader.h"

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

// A byte array without a terminator, so sizeof gives exactly the four bytes to compare.
constexpr unsigned char kTrackTagBytes[] = {'M', 'T', 'r', 'k'};
// Stands for "no note on" in m_noteStarts. Zero could not, because a note may start at tick 0.
constexpr uint64_t kNotSounding = UINT64_MAX;

// Full decoding of metas; every controller to OnController and every sysex undecoded, which the
// inspection does not tell apart.
constexpr unsigned kFileInfoFlags = GenericControllers | GenericSysex;

std::string Cut(const unsigned char* data, unsigned length)
{
    return std::string(reinterpret_cast<const char*>(data), std::min<size_t>(length, FileInfo::kTextBytes));
}

}  // namespace

// m_track points at a placeholder until the first OnTrackStart, so code that goes through it has a
// TrackInfo before any chunk is read. The table of note starts is allocated only when there is a
// roll to draw on.
FileInfoReader::FileInfoReader(const std::string& path, FileInfo& result, PianoRollGrid* roll)
    : MidiReader(path.c_str(), nullptr, ReadWindowed), m_result(result), m_roll(roll), m_track(&m_headerPhase)
{
    flags = kFileInfoFlags;
    // A folder opens for reading and then fails every read, which would pass for a missing header.
    std::error_code ignored;
    if (!File())
        m_openError = errno;
    else if (std::filesystem::is_directory(path, ignored))
        m_openError = EISDIR;
    if (m_roll)
        m_noteStarts.assign(kChannels * PianoRollGrid::kPitches, kNotSounding);
}

// Runs the whole read: ReadFile drives the callbacks, which fill m_result track by track, and
// Finish turns that into a status and totals. When the opening failed, only the error is set and
// the status stays as it came in, NotMidi in a fresh FileInfo.
void FileInfoReader::Inspect()
{
    if (m_openError != 0) {
        m_result.error = ReaderReport{std::string("cannot open the file: ") + std::strerror(m_openError), std::nullopt};
        return;
    }
    m_result.fileSize = FileSize();
    Finish(ReadFile());
}

// Wraps the base's reading to record two things: that reports made meanwhile belong to the header,
// which ReportOffset needs, and whether the header was valid, which Finish needs because OnHeader
// alone does not prove it.
bool FileInfoReader::ReadHeader()
{
    m_inHeader = true;
    m_headerRead = MidiReader::ReadHeader();
    m_inHeader = false;
    return m_headerRead;
}

long long FileInfoReader::ReportOffset(bool error) const
{
    // The header's reports point at "MThd" (0 while it has not been found), a track's at the event
    // or the chunk header being read (eventStart), unless an error came from reading past the end
    // of the file, as a delta cut off there does: then at that end, where the bytes ran out. A chunk
    // length can point past the end of the file as well.
    long long offset = m_inHeader ? chunkStart : eventStart;
    // In a file of 1000 bytes, an event begun at 990 that runs out of data gives an error at 1000,
    // while a warning about the same event stays at 990.
    if (error && position >= FileSize())
        offset = FileSize();
    return std::min<long long>(offset, FileSize());
}

void FileInfoReader::Error(const char* message)
{
    m_result.error = ReaderReport{message, ReportOffset(true)};
}

void FileInfoReader::Warning(const char* message)
{
    // Past the first 100 only the count goes on, so a badly broken file cannot grow the list
    // without limit.
    if (m_result.warnings.size() < FileInfo::kWarningsKept)
        m_result.warnings.push_back(ReaderReport{message, ReportOffset(false)});
    ++m_result.warningCount;
}

void FileInfoReader::OnHeader(int format, int trackCount, int division)
{
    m_result.format = format;
    m_result.declaredTracks = trackCount;
    m_result.division = division;
    m_result.headerOffset = chunkStart;
    // This clock times formats 0 and 1 across the whole file; in format 2 OnTrackStart makes a new
    // one per song.
    m_fileClock = MidiClock(division);
    // Only in format 1 do tracks share channels within one piece, so only there is a table of who
    // set what needed to find conflicts.
    if (format == 1)
        m_settings.assign(kChannels * kSettings, SettingOwner{});
    // With fewer than four bytes before "MThd" the window would take in part of the tag itself, so
    // no leading tag is kept then.
    if (chunkStart >= kTagSize) {
        const unsigned char* lead = Window(0, kTagSize);
        if (lead && std::all_of(lead, lead + kTagSize, [](unsigned char c) { return std::isprint(c); }))
            m_result.leadingTag.assign(reinterpret_cast<const char*>(lead), kTagSize);
    }
}

void FileInfoReader::OnTrackStart(int trackNumber, unsigned length, int)
{
    m_result.tracks.emplace_back();
    // The pointer is taken anew for each track because emplace_back may move the vector's
    // elements, which would leave the old one dangling.
    m_track = &m_result.tracks.back();
    m_track->number = trackNumber;
    m_trackNumber = trackNumber;
    // The chunk's header has already been read here, so stepping back over it gives the offset of
    // "MTrk".
    m_track->offset = position - kChunkHeaderSize;
    m_track->length = length;
    m_unfinished.OnTrackStart(length, position);
    // Counts, events and ticks are per track and must start from zero here; FinishTrack later
    // copies them into the TrackInfo.
    m_counts.fill(ChannelCounts{});
    m_events = 0;
    m_tick = 0;
    if (m_result.format == 2) {
        m_songClock = MidiClock(*m_result.division);
        if (m_roll)
            m_roll->AddMark(m_songOffset, PianoRollGrid::kSongMark);
    }
}

void FileInfoReader::OnTrackEnd(int)
{
    m_track->complete = true;
    FinishTrack();
}

// Moves the running counts of the current track into its TrackInfo. OnTrackEnd calls it for a
// complete track and Finish for one the damage cut short. It must run once per track, since it
// appends channels, adds notes and, in format 2, advances the song offset.
void FileInfoReader::FinishTrack()
{
    m_track->endTicks = m_tick;
    m_track->events = m_events;
    for (int channel = 0; channel < kChannels; ++channel) {
        ChannelCounts& counts = m_counts[static_cast<size_t>(channel)];
        if (counts.messages == 0)
            continue;
        ChannelUse use;
        use.channel = channel;
        use.messages = counts.messages;
        use.notes = counts.notes;
        // Without a note the range keeps its -1 defaults, as for a channel that carries only
        // controllers.
        if (counts.notes > 0) {
            use.lowNote = counts.lowNote;
            use.highNote = counts.highNote;
        }
        use.programs.assign(counts.programs.begin(), counts.programs.begin() + counts.programCount);
        m_track->channels.push_back(std::move(use));
        m_track->notes += counts.notes;
        m_result.usedChannels.set(static_cast<size_t>(channel));
    }
    if (m_result.format == 2) {
        m_track->seconds = m_songClock.SecondsAt(m_tick);
        m_track->bars = m_songClock.BarsAt(m_tick);
    }
    if (m_roll) {
        // Open notes are closed before the offset moves on, because their positions are counted
        // from this song's start. Format 2 songs lie end to end on the roll: after a first song of
        // 960 ticks, the second begins at 960.
        EndSoundingNotes();
        m_roll->SetEnd(m_songOffset + m_tick);
        if (m_result.format == 2)
            m_songOffset += m_tick;
    }
}

// Says whether the current track's tempos and time signatures drive a clock. In formats 0 and 1
// only the first track does: ticks restart at 0 with each track, so a later one would take the
// file's clock back. Its entries still enter the map, but without seconds.
bool FileInfoReader::TrackIsTimed() const
{
    return m_result.format == 2 || m_track->number == 1;
}

void FileInfoReader::AddToTempoMap(const TempoMapEntry& entry)
{
    if (m_result.tempoMap.size() < FileInfo::kTempoMapKept)
        m_result.tempoMap.push_back(entry);
    // Entries past the first 1000 are still counted, and their tempo marks still reach the roll.
    ++m_result.tempoMapCount;
    if (m_roll && entry.kind == TempoMapEntry::Tempo)
        m_roll->AddMark(m_songOffset + entry.tick, PianoRollGrid::kTempoMark);
}

void FileInfoReader::OnTempo(unsigned microsecondsPerQuarter)
{
    TempoMapEntry entry;
    entry.track = m_track->number;
    entry.tick = m_tick;
    entry.tempo = microsecondsPerQuarter;
    if (TrackIsTimed()) {
        MidiClock& clock = m_result.format == 2 ? m_songClock : m_fileClock;
        // The entry's time is read before its tempo applies, since the ticks up to it ran at the
        // earlier one. With 480 ticks per quarter and 500000 microseconds per quarter so far, a
        // change at tick 960 lies at 1.0 second.
        entry.seconds = clock.SecondsAt(m_tick);
        clock.SetTempo(m_tick, microsecondsPerQuarter);
    }
    AddToTempoMap(entry);
}

void FileInfoReader::OnTimeSignature(int numerator, int denominator, int, int)
{
    TempoMapEntry entry;
    entry.kind = TempoMapEntry::TimeSignature;
    entry.track = m_track->number;
    entry.tick = m_tick;
    entry.numerator = numerator;
    entry.denominator = denominator;
    if (TrackIsTimed()) {
        MidiClock& clock = m_result.format == 2 ? m_songClock : m_fileClock;
        entry.seconds = clock.SecondsAt(m_tick);
        clock.SetTimeSignature(m_tick, numerator, denominator);
    }
    AddToTempoMap(entry);
}

void FileInfoReader::OnKeySignature(int sf, int mi)
{
    Sample(m_result.keySignatures, KeySignatureName(sf, mi));
}

void FileInfoReader::Sample(TextSamples& samples, const std::string& text)
{
    // The first 8 texts are kept and the rest only counted: 20 lyrics give 8 samples and a count
    // of 20.
    if (samples.first.size() < FileInfo::kTextsKept)
        samples.first.push_back(text);
    ++samples.count;
}

// Both text callbacks end here, whether the text came from the window or through the file handle.
// Track names are not sampled but go to the track.
void FileInfoReader::OnText(int type, const std::string& text)
{
    switch (type) {
    case kMetaText:
        Sample(m_result.texts, text);
        break;
    case kMetaCopyright:
        Sample(m_result.copyrights, text);
        break;
    case kMetaTrackName:
        // The first name wins even when it is empty, because the optional is then set.
        if (!m_track->name)
            m_track->name = text;
        break;
    case kMetaInstrument:
        Sample(m_result.instruments, text);
        break;
    case kMetaLyric:
        Sample(m_result.lyrics, text);
        break;
    case kMetaMarker:
        Sample(m_result.markers, text);
        break;
    case kMetaCuePoint:
        Sample(m_result.cuePoints, text);
        break;
    default:
        Sample(m_result.otherTexts, text);
        break;
    }
}

void FileInfoReader::OnTextEvent(int type, unsigned length, const char*, const unsigned char* data)
{
    OnText(type, Cut(data, length));
}

// A text too long for the window: its first kTextBytes through the handle, which the stream
// finds moved and seeks back on its next read.
void FileInfoReader::OnMetaInFile(int type, FILE* file, int offset, unsigned length)
{
    if (type < kMetaText || type > kMetaLastText)
        return;
    std::string text(std::min<size_t>(length, FileInfo::kTextBytes), '\0');
    // A failed seek gives an empty text and a short read a shorter one; either is still passed on,
    // so the counts include it.
    if (std::fseek(file, offset, SEEK_SET) != 0)
        text.clear();
    else
        text.resize(std::fread(&text[0], 1, text.size(), file));
    OnText(type, text);
}

// Turns the kept conflicts' setting numbers into names. The numbers form consecutive ranges,
// controllers first, then poly pressure by note, then program, channel pressure and pitch bend, so
// the tests must stay in ascending order. With 20 conflicts counted, 16 are named.
void FileInfoReader::NameConflicts()
{
    const size_t count = std::min<uint64_t>(m_result.conflictCount, FileInfo::kConflictsKept);
    for (size_t index = 0; index < count; ++index) {
        const KeptConflict& kept = m_keptConflicts[index];
        int setting = kept.setting;
        std::string name = setting < kPolyPressureSettings ? "controller " + std::to_string(setting)
                           : setting < kProgramSetting
                               ? "poly pressure of note " + std::to_string(setting - kPolyPressureSettings)
                           : setting == kProgramSetting         ? "program"
                           : setting == kChannelPressureSetting ? "channel pressure"
                                                                : "pitch bend";
        m_result.conflicts.push_back(ChannelConflict{kept.channel, kept.firstTrack, kept.secondTrack, name});
    }
}

// Needs a roll, since m_noteStarts is empty without one. A note struck again while on is cut
// there: on at tick 100 and again at 150, it adds 100 to 150 and goes on from 150.
void FileInfoReader::StartNote(int channel, int note)
{
    if (note >= PianoRollGrid::kPitches)
        return;
    int key = channel * PianoRollGrid::kPitches + note;
    uint64_t& start = m_noteStarts[static_cast<size_t>(key)];
    if (start != kNotSounding)
        m_roll->AddNote(channel, note, m_songOffset + start, m_songOffset + m_tick);  // struck again
    else
        m_sounding.push_back(key);
    start = m_tick;
}

// An end without a start is ignored. The key stays in m_sounding, so a note played repeatedly can
// be listed there several times; EndSoundingNotes copes with that.
void FileInfoReader::EndNote(int channel, int note)
{
    if (note >= PianoRollGrid::kPitches)
        return;
    uint64_t& start = m_noteStarts[static_cast<size_t>(channel * PianoRollGrid::kPitches + note)];
    if (start == kNotSounding)
        return;
    m_roll->AddNote(channel, note, m_songOffset + start, m_songOffset + m_tick);
    start = kNotSounding;
}

// Notes still on when their track ends sound to its end.
void FileInfoReader::EndSoundingNotes()
{
    for (int key : m_sounding) {
        uint64_t& start = m_noteStarts[static_cast<size_t>(key)];
        if (start != kNotSounding)
            m_roll->AddNote(key / PianoRollGrid::kPitches, key % PianoRollGrid::kPitches, m_songOffset + start,
                            m_songOffset + m_tick);
        // Clearing the start makes a second listing of the same key add nothing, and leaves the
        // table ready for the next track.
        start = kNotSounding;
    }
    m_sounding.clear();
}

// Closes the read in an order that matters: the check for an unfinished file may still set an
// error, the status depends on that error, and a track cut short must be closed before the totals
// run over the tracks.
void FileInfoReader::Finish(bool read)
{
    NameConflicts();
    if (!m_headerRead) {
        // A header cut short still reaches OnHeader with what could be read: none of it holds.
        m_result.status = FileInfoStatus::NotMidi;
        m_result.format.reset();
        m_result.division.reset();
        m_result.declaredTracks = 0;
        return;
    }
    if (read)
        CheckFinished();
    const bool damaged = !read || m_result.error;
    m_result.status = damaged ? FileInfoStatus::Damaged : FileInfoStatus::Ok;
    const bool cutShort = !read && !m_result.tracks.empty() && !m_result.tracks.back().complete;
    // The roll marks where the read stopped: in the track it cut short, else after all that was read.
    const uint64_t stoppedAt = cutShort ? m_songOffset + m_tick : UINT64_MAX;
    if (cutShort)
        FinishTrack();  // the track the damage cut short, as far as it was read
    if (damaged && m_roll) {
        // Keeps the mark inside the roll: with an end tick of 1160 it lies at 1159 at the latest.
        uint64_t last = m_roll->EndTick() > 0 ? m_roll->EndTick() - 1 : 0;
        m_roll->AddMark(std::min(stoppedAt, last), PianoRollGrid::kDamageMark);
    }
    m_result.tracksFound = static_cast<int>(m_result.tracks.size());
    // Only a full read leaves position just after the last counted track; after a failure it may
    // lie inside a chunk, where no chunk header can be expected.
    if (read)
        CountFurtherTracks();

    const TrackInfo* longest = nullptr;
    for (const TrackInfo& track : m_result.tracks) {
        m_result.notes += track.notes;
        if (!longest || track.endTicks > longest->endTicks)
            longest = &track;
        // Only format 2 tracks carry seconds. The longest time and the most ticks are sought
        // separately, as a song with fewer ticks can last longer at a slower tempo.
        if (track.seconds && (!m_result.durationSeconds || *track.seconds > *m_result.durationSeconds))
            m_result.durationSeconds = track.seconds;
    }
    m_result.durationTicks = longest ? longest->endTicks : 0;
    if (*m_result.format == 2) {
        if (longest)
            m_result.durationBars = longest->bars;
        else
            m_result.durationSeconds = m_fileClock.SecondsAt(0);
    } else {
        // Every tempo of the first track lies before its end, so before the file's.
        m_result.durationSeconds = m_fileClock.SecondsAt(m_result.durationTicks);
        m_result.durationBars = m_fileClock.BarsAt(m_result.durationTicks);
    }
}

bool FileInfoReader::TrackTagAt(long long offset)
{
    // The four bytes must lie wholly within the file before a window is asked for them.
    if (offset < 0 || offset + static_cast<long long>(sizeof kTrackTagBytes) > FileSize())
        return false;
    const unsigned char* tag = Window(static_cast<int>(offset), sizeof kTrackTagBytes);
    return tag && std::memcmp(tag, kTrackTagBytes, sizeof kTrackTagBytes) == 0;
}

// Runs only after a read that succeeded, and turns signs of an interrupted write into an error,
// which makes Finish report the file as damaged.
void FileInfoReader::CheckFinished()
{
    UnfinishedWrite::Finding finding =
        m_unfinished.Find(position, FileSize(), [this](long long at) { return TrackTagAt(at); });
    if (finding.sign == UnfinishedWrite::kUncountedTrack)
        m_result.error =
            ReaderReport{"unfinished file: a track chunk follows the last one the header counts", finding.offset};
    else if (finding.sign == UnfinishedWrite::kUnsizedTrack)
        m_result.error = ReaderReport{"unfinished file: data follow a track of length 0", finding.offset};
}

// Track chunks after those the header counts, chunk by chunk to the end of the file.
void FileInfoReader::CountFurtherTracks()
{
    long long at = position;
    while (at + kChunkHeaderSize <= FileSize()) {
        const unsigned char* chunk = Window(static_cast<int>(at), kChunkHeaderSize);
        if (!chunk)
            break;
        // Chunks with other tags are stepped over without being counted.
        if (std::memcmp(chunk, kTrackTagBytes, sizeof kTrackTagBytes) == 0)
            ++m_result.tracksFound;
        // The length is big-endian: bytes 00 00 01 02 give 258, so the next header lies 8 + 258 =
        // 266 bytes on. The sum is kept in a long long because a declared length can reach almost
        // 4 GiB; one past the file's end just ends the loop.
        unsigned length = unsigned{chunk[4]} << 24 | unsigned{chunk[5]} << 16 | unsigned{chunk[6]} << 8 | chunk[7];
        at += kChunkHeaderSize + static_cast<long long>(length);
    }
}

// Here, where the channel callbacks they call can inline into their quick runs.
template class FileInfoPass<false>;
template class FileInfoPass<true>;
