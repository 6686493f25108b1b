// The conversion driver: route table, backups, restore on failure, the song route.
#include "app/model/ConversionDriver.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/model/ConsoleCapture.h"
#include "app/model/ConversionCheck.h"
#include "app/model/ConverterCalls.h"
#include "app/model/DriverFileNames.h"
#include "app/model/DriverStrings.h"
#include "app/model/FormatProbe.h"
#include "converters/FileNames.h"

namespace {

struct Converter {
    const char* tool;  // null: no converter
    ConverterEntry DriverConverters::*entry;
};

constexpr Converter kChanSplit{"chansplt", &DriverConverters::chansplt};
constexpr Converter kTrackMerge{"trakmerg", &DriverConverters::trakmerg};
constexpr Converter kSongPack{"songpack", &DriverConverters::songpack};

// Conversions of a format 0 or 1 file: from its backup to its own path, through a temporary
// format 0 file where no single converter does it.
struct InPlaceRoute {
    int source;
    int target;
    Converter first;
    Converter second;
};

constexpr InPlaceRoute kInPlaceRoutes[] = {
    {kFormat0, kFormat1, kChanSplit, {}},
    {kFormat0, kFormat2, kSongPack, {}},
    {kFormat1, kFormat0, kTrackMerge, {}},
    {kFormat1, kFormat2, kTrackMerge, kSongPack},
};

// Fresh prefixes tried before the song route gives up on temporary names.
constexpr int kMaxTemporaryPrefixes = 100;

bool IsFormat(int code)
{
    return code == kFormat0 || code == kFormat1 || code == kFormat2;
}

// One converter call; what it prints is added to console.
bool Run(const Converter& converter, const DriverConverters& entries, const std::string& input,
         const std::string& output, std::string& console)
{
    ConsoleCapture capture;
    const bool ok = RunConverter(converter.tool, input, output, entries.*converter.entry);
    console += capture.Finish();
    return ok;
}

bool SplitSongs(const std::string& prefix, const std::string& input, ConverterEntry songsplt, std::string& console)
{
    ConsoleCapture capture;
    const bool ok = RunSongSplit(prefix, input, songsplt);
    console += capture.Finish();
    return ok;
}

// A temporary prefix whose own name "newNNNNN.mid" stays claimed, so that no other process builds
// song names on it, and its songCount song names, each claimed empty for songsplt to replace. claimed
// gets every name the caller must remove; false when no such set could be claimed.
bool ClaimTemporarySongs(int songCount, std::vector<std::string>& claimed)
{
    for (int attempt = 0; attempt < kMaxTemporaryPrefixes; ++attempt) {
        claimed.assign(1, MakeNewFileName(".mid"));
        if (claimed.front().empty())
            break;
        const std::string prefix = StripExtension(claimed.front());
        for (int number = 1; number <= songCount && ClaimFileName(SongFileName(prefix, number)); ++number)
            claimed.push_back(SongFileName(prefix, number));
        if (claimed.size() == static_cast<size_t>(songCount) + 1)
            return true;
        // A song name belongs to some other file: another prefix.
        for (const std::string& name : claimed)
            std::remove(name.c_str());
    }
    claimed.clear();
    return false;
}

}  // namespace

ConversionDriver::ConversionDriver(MidiFileList& list, UserPrompts& prompts)
    : m_list(list), m_prompts(prompts), m_files(m_disk)
{
}

ConversionDriver::ConversionDriver(MidiFileList& list, UserPrompts& prompts, FileSystem& files)
    : m_list(list), m_prompts(prompts), m_files(files)
{
}

ConversionOutcome ConversionDriver::ConvertEntry(int index, int target)
{
    ConversionOutcome outcome;
    outcome.to = target;
    if (index < 0 || index >= m_list.Count() || !IsFormat(target))
        return outcome;
    // A copy: the song route appends to the list, which may move its strings.
    const std::string path = m_list.PathAt(index);
    const std::string readFailure = ReadFailure(path);
    if (!readFailure.empty()) {
        m_list.MarkUnreadable(index, readFailure);
        outcome.result = ConversionResult::Failed;
        outcome.message = path + " is not a readable MIDI file: " + readFailure;
        return outcome;
    }
    outcome = ConvertFile(path, ProbeFormat(path, m_list.CheckFormat()), target);
    m_list.Reprobe(index);
    return outcome;
}

ConversionOutcome ConversionDriver::PlanEntry(int index, int target)
{
    m_planOnly = true;
    ConversionOutcome outcome = ConvertEntry(index, target);
    m_planOnly = false;
    return outcome;
}

ConversionOutcome ConversionDriver::ConvertFile(std::string path, int source, int target)
{
    ConversionOutcome outcome;
    outcome.from = source;
    outcome.to = target;
    if (source == target || !IsFormat(source) || !IsFormat(target) || path.empty())
        return outcome;
    m_console.clear();
    if (source == kFormat2)
        ConvertSongs(path, target, outcome);
    else
        ConvertInPlace(path, source, target, outcome);
    outcome.converterOutput = std::move(m_console);
    return outcome;
}

void ConversionDriver::ConvertInPlace(const std::string& path, int source, int target, ConversionOutcome& outcome)
{
    const std::string backup = MakeBackupName(path);
    if (m_planOnly) {
        if (!m_files.IsWritable(path)) {
            Fail(outcome, kWriteProtectedString, path);
            return;
        }
        outcome.result = ConversionResult::Converted;
        outcome.outputs.push_back(path);
        outcome.backup = backup;
        return;
    }
    if (!m_files.CopyWithoutOverwrite(path, backup)) {
        Fail(outcome, kBackupFailedString, path, backup, m_files.LastError());
        return;
    }
    if (!m_files.IsWritable(path)) {
        const std::string reason = m_files.LastError();
        m_files.Remove(backup);
        Fail(outcome, kWriteProtectedString, path, "", reason);
        return;
    }
    // The backup stays either way: it is the user's copy of the unconverted file.
    outcome.backup = backup;
    // A converter replaces the path only with a complete output, so a failed one left it as it was.
    if (!RunInPlaceRoute(backup, path, source, target)) {
        Fail(outcome, kConversionFailedString, path);
        return;
    }
    if (m_verify) {
        const ConversionCheck check = ConversionCheck::InPlace(backup, source, path, target);
        if (!check.Matches()) {
            std::string reason = check.Difference();
            if (!m_files.CopyReplacing(backup, path))
                reason += "\nthe original is kept in " + backup + " (" + m_files.LastError() + ")";
            Fail(outcome, kConversionFailedString, path, "", reason);
            return;
        }
    }
    outcome.result = ConversionResult::Converted;
    outcome.outputs.push_back(path);
}

bool ConversionDriver::RunInPlaceRoute(const std::string& input, const std::string& output, int source, int target)
{
    for (const InPlaceRoute& route : kInPlaceRoutes) {
        if (route.source != source || route.target != target)
            continue;
        if (!route.second.tool)
            return Run(route.first, m_converters, input, output, m_console);
        // Claimed by its creation: the name is this conversion's until it is removed.
        const std::string temporary = MakeNewFileName(".mid");
        if (temporary.empty())
            return false;
        const bool ok = Run(route.first, m_converters, input, temporary, m_console) &&
                        Run(route.second, m_converters, temporary, output, m_console);
        m_files.Remove(temporary);
        return ok;
    }
    return false;
}

void ConversionDriver::ConvertSongs(const std::string& path, int target, ConversionOutcome& outcome)
{
    const std::string proposed = StripExtension(path);
    std::string prefix = proposed;
    if (!m_prompts.AskSongPrefix(FormatDriverString(kPrefixPromptString, path), path, prefix) || prefix.empty()) {
        outcome.message = "no prefix was given for the song files";
        return;
    }
    // The proposal is beside the source already, also when the source's path is relative.
    if (prefix != proposed)
        prefix = PrefixBesideSource(path, prefix);
    // One song per track.
    const int songCount = ProbeTrackCount(path);
    if (!MayWriteSongFiles(path, prefix, songCount, outcome))
        return;
    if (m_planOnly) {
        outcome.result = ConversionResult::Converted;
        for (int number = 1; number <= songCount; ++number)
            outcome.outputs.push_back(SongFileName(prefix, number));
        return;
    }

    bool ok = target == kFormat0 ? SplitSongs(prefix, path, m_converters.songsplt, m_console)
                                 : SplitIntoFormat1(path, prefix, songCount);
    const std::string mismatch = ok && m_verify ? VerifySongs(path, prefix, songCount, target) : "";
    // Exactly the songs of this source: a file numbered past them is someone else's.
    for (int number = 1; number <= songCount; ++number) {
        const std::string song = SongFileName(prefix, number);
        if (!FileExists(song))
            continue;
        m_list.AddPath(song);
        outcome.outputs.push_back(song);
    }
    if (ok && mismatch.empty())
        outcome.result = ConversionResult::Converted;
    else
        Fail(outcome, kConversionFailedString, path, "", mismatch);
}

std::string ConversionDriver::VerifySongs(const std::string& path, const std::string& prefix, int songCount, int target)
{
    std::vector<std::string> songs;
    for (int number = 1; number <= songCount; ++number)
        songs.push_back(SongFileName(prefix, number));
    const std::vector<ConversionCheck> checks = ConversionCheck::Songs(path, songs, target);
    std::string first;
    for (size_t song = 0; song < songs.size(); ++song) {
        if (checks[song].Matches())
            continue;
        // Written by this conversion and wrong: no file of it stays under a song's name.
        m_files.Remove(songs[song]);
        if (first.empty())
            first = songs[song] + ": " + checks[song].Difference();
    }
    return first;
}

bool ConversionDriver::MayWriteSongFiles(const std::string& path, const std::string& prefix, int songCount,
                                         ConversionOutcome& outcome)
{
    std::vector<std::string> existing;
    for (int number = 1; number <= songCount; ++number)
        if (FileExists(SongFileName(prefix, number)))
            existing.push_back(SongFileName(prefix, number));
    bool askEach = true;
    for (const std::string& song : existing) {
        // Writing a song over the source would destroy the songs still to be read.
        std::error_code error;
        if (std::filesystem::equivalent(song, path, error)) {
            Fail(outcome, kConversionFailedString, path);
            return false;
        }
        if (!askEach)
            continue;
        const ReplaceAnswer answer =
            m_prompts.AskReplace(FormatDriverString(kReplaceSongFileString, song), existing.size() > 1);
        if (answer == ReplaceAnswer::No || answer == ReplaceAnswer::Cancel) {
            outcome.message = song + " exists and was not replaced";
            outcome.stopBatch = answer == ReplaceAnswer::Cancel;
            return false;
        }
        askEach = answer != ReplaceAnswer::YesToAll;
    }
    return true;
}

bool ConversionDriver::SplitIntoFormat1(const std::string& path, const std::string& prefix, int songCount)
{
    std::vector<std::string> claimed;
    if (!ClaimTemporarySongs(songCount, claimed))
        return false;
    const std::string temporaryPrefix = StripExtension(claimed.front());
    bool ok = SplitSongs(temporaryPrefix, path, m_converters.songsplt, m_console);
    // Every song must convert for the whole to count as done; after a failed split the claimed
    // names are still empty.
    for (int number = 1; ok && number <= songCount; ++number)
        ok = Run(kChanSplit, m_converters, SongFileName(temporaryPrefix, number), SongFileName(prefix, number),
                 m_console);
    for (const std::string& name : claimed)
        m_files.Remove(name);
    return ok;
}

void ConversionDriver::Fail(ConversionOutcome& outcome, int stringId, const std::string& first,
                            const std::string& second, const std::string& reason)
{
    outcome.result = ConversionResult::Failed;
    outcome.messageId = stringId;
    outcome.message = FormatDriverString(stringId, first, second);
    if (!reason.empty())
        outcome.message += "\n" + reason;
    m_prompts.ShowMessage(stringId, outcome.message);
}
