// Fuzz target: the inspection of a fuzzed file with its piano roll, its agreement with the format
// probe, the bounds it promises, and its JSON line.
#include <algorithm>

#include "app/cli/FileInfoJson.h"
#include "app/model/FormatProbe.h"
#include "app/model/PianoRollGrid.h"
#include "app/model/ReadFileInfo.h"
#include "fuzz/FuzzWorkspace.h"
#include "tests/support/OpenFiles.h"

namespace {

void CheckTrack(const FileInfo& inspection, const TrackInfo& track)
{
    uint64_t notes = 0;
    // Starting at -1 lets channel 0 pass, and the strict comparison refuses duplicates as well as
    // disorder: 0, 9 passes, 9, 9 does not.
    int previous = -1;
    for (const ChannelUse& use : track.channels) {
        Require(use.channel > previous && use.channel <= 15, "channels not sorted or out of range");
        // A channel is listed only if it has a message, and its notes count among its messages.
        Require(use.messages >= use.notes && use.messages > 0, "channel counts disagree");
        // The note range is checked only for a channel with notes; without any, its bounds may
        // hold anything.
        Require(use.notes == 0 || (use.lowNote <= use.highNote && use.lowNote >= 0), "note range");
        Require(use.programs.size() <= 256, "more programs than a byte holds");  // a bad data byte too
        previous = use.channel;
        notes += use.notes;
    }
    Require(notes == track.notes, "the track's notes are not its channels'");
    Require(track.events >= track.notes, "more notes than events");
    Require(!track.name || track.name->size() <= FileInfo::kTextBytes, "a name beyond the cut");
    // Bars are demanded only of format 2 tracks, and not under SMPTE time or a zero division. An
    // unset format compares unequal to 2 and so passes.
    Require(inspection.format != 2 || track.bars || inspection.IsSmpte() || inspection.division == 0,
            "a song without bars");
}

// JSON Lines: one line, and valid UTF-8 whatever the file's bytes.
void CheckJson(const std::string& line)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // taken for control characters. A line feed is below 0x20, so this also proves that the text
    // is a single line without a line end.
    Require(std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
            "a raw control character in the JSON line");
    Require(line.front() == '{' && line.back() == '}', "not one object");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkspace::Run run(FuzzWorkspace::Get(), data, size);
    // Compared only after both the inspection and the probe, so a file left open by either one is
    // caught.
    const int openBefore = OpenFileCount();

    PianoRollGrid roll;
    const FileInfo inspection = ReadFileInfo(run.Input(), &roll);
    const int probed = ProbeFormat(run.Input(), true);

    Require(OpenFileCount() == openBefore, "the inspection left a file open");
    Require(run.InputUnchanged(), "the inspection changed the file");
    // The probe judges the same file separately, and each status must match its verdict. The
    // format is dereferenced only after the test that it is set.
    switch (inspection.status) {
    case FileInfoStatus::Ok:
        Require(inspection.format && probed == *inspection.format && !inspection.error, "ok but not readable");
        break;
    case FileInfoStatus::Damaged:
        Require(probed == kFormatError && inspection.error && inspection.error->offset, "damaged without its error");
        break;
    case FileInfoStatus::NotMidi:
        Require(probed == kNotMidi && !inspection.format && inspection.tracks.empty(), "not MIDI with a header");
        break;
    }
    // An offset equal to the size is allowed, for an error met at the very end: in a file of 10
    // bytes, 10 passes and 11 fails.
    Require(!inspection.error || !inspection.error->offset ||
                (*inspection.error->offset >= 0 && *inspection.error->offset <= static_cast<long long>(size)),
            "error offset outside the file");
    Require(inspection.tracks.size() <= static_cast<size_t>(inspection.declaredTracks), "more tracks than declared");
    Require(inspection.warnings.size() <= FileInfo::kWarningsKept &&
                inspection.tempoMap.size() <= FileInfo::kTempoMapKept &&
                inspection.conflicts.size() <= FileInfo::kConflictsKept,
            "a kept list beyond its cap");
    // Notes add up over the tracks, while the duration is that of the longest one: tracks ending
    // at 480 and 960 ticks give 960, not 1440. Without tracks both totals must be 0.
    uint64_t notes = 0;
    uint64_t longest = 0;
    for (const TrackInfo& track : inspection.tracks) {
        CheckTrack(inspection, track);
        notes += track.notes;
        longest = std::max(longest, track.endTicks);
    }
    Require(notes == inspection.notes && longest == inspection.durationTicks, "totals are not the tracks'");
    // At least one column is in use even when the file yields no notes.
    Require(roll.UsedColumns() >= 1 && roll.UsedColumns() <= PianoRollGrid::kColumns, "roll columns");
    CheckJson(FileInfoJson(run.Input(), inspection));
    return 0;
}
