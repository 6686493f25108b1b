// The conversion driver: route table, backups, restore on failure, the song route.
#include "ConversionDriver.h"

#include <filesystem>
#include <system_error>

#include "ConsoleCapture.h"
#include "ConverterCalls.h"
#include "DriverFileNames.h"
#include "DriverStrings.h"
#include "FileNames.h"
#include "FormatProbe.h"

namespace {

struct Converter {
    const char* tool;  // null: no converter
    ConverterEntry entry;
};

constexpr Converter kChanSplit{"chansplt", chansplt_main};
constexpr Converter kTrackMerge{"trakmerg", trakmerg_main};
constexpr Converter kSongPack{"songpack", songpack_main};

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

bool IsFormat(int code)
{
    return code == kFormat0 || code == kFormat1 || code == kFormat2;
}

// One converter call; what it prints is added to console.
bool Run(const Converter& converter, const std::string& input, const std::string& output, std::string& console)
{
    ConsoleCapture capture;
    const bool ok = RunConverter(converter.tool, input, output, converter.entry);
    console += capture.Finish();
    return ok;
}

bool SplitSongs(const std::string& prefix, const std::string& input, std::string& console)
{
    ConsoleCapture capture;
    const bool ok = RunSongSplit(prefix, input);
    console += capture.Finish();
    return ok;
}

bool AnySongFileExists(const std::string& prefix, int songCount)
{
    for (int number = 1; number <= songCount; ++number)
        if (FileExists(SongFileName(prefix, number)))
            return true;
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
    if (!IsReadable(path)) {
        m_list.SetFormat(index, kFormatError);
        outcome.result = ConversionResult::Failed;
        outcome.message = path + " is not a readable MIDI file";
        return outcome;
    }
    outcome = ConvertFile(path, ProbeFormat(path, m_list.CheckFormat()), target);
    m_list.SetFormat(index, ProbeFormat(path, m_list.CheckFormat()));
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
    if (!m_files.CopyWithoutOverwrite(path, backup)) {
        Fail(outcome, kBackupFailedString, path, backup);
        return;
    }
    if (!m_files.IsWritable(path)) {
        m_files.Remove(backup);
        Fail(outcome, kWriteProtectedString, path);
        return;
    }
    // The backup stays either way: it is the user's copy of the unconverted file.
    outcome.backup = backup;
    if (RunInPlaceRoute(backup, path, source, target)) {
        outcome.result = ConversionResult::Converted;
        outcome.outputs.push_back(path);
        return;
    }
    m_files.CopyReplacing(backup, path);
    Fail(outcome, kConversionFailedString, path);
}

bool ConversionDriver::RunInPlaceRoute(const std::string& input, const std::string& output, int source,
                                       int target)
{
    for (const InPlaceRoute& route : kInPlaceRoutes) {
        if (route.source != source || route.target != target)
            continue;
        if (!route.second.tool)
            return Run(route.first, input, output, m_console);
        const std::string temporary = MakeNewFileName(".mid");
        const bool ok =
            Run(route.first, input, temporary, m_console) && Run(route.second, temporary, output, m_console);
        m_files.Remove(temporary);
        return ok;
    }
    return false;
}

void ConversionDriver::ConvertSongs(const std::string& path, int target, ConversionOutcome& outcome)
{
    std::string prefix = StripExtension(path);
    if (!m_prompts.AskPrefix(FormatDriverString(kPrefixPromptString, path), prefix) || prefix.empty()) {
        outcome.message = "no prefix was given for the song files";
        return;
    }
    // One song per track.
    const int songCount = ProbeTrackCount(path);
    if (!MayWriteSongFiles(path, prefix, songCount, outcome))
        return;

    const bool ok = target == kFormat0 ? SplitSongs(prefix, path, m_console) : SplitIntoFormat1(path, prefix, songCount);
    for (int number = 1; FileExists(SongFileName(prefix, number)); ++number) {
        m_list.AddPath(SongFileName(prefix, number));
        outcome.outputs.push_back(SongFileName(prefix, number));
    }
    if (ok)
        outcome.result = ConversionResult::Converted;
    else
        Fail(outcome, kConversionFailedString, path);
}

bool ConversionDriver::MayWriteSongFiles(const std::string& path, const std::string& prefix, int songCount,
                                         ConversionOutcome& outcome)
{
    for (int number = 1; number <= songCount; ++number) {
        const std::string song = SongFileName(prefix, number);
        if (!FileExists(song))
            continue;
        // Writing a song over the source would destroy the songs still to be read.
        std::error_code error;
        if (std::filesystem::equivalent(song, path, error)) {
            Fail(outcome, kConversionFailedString, path);
            return false;
        }
        if (!m_prompts.AskYesNo(FormatDriverString(kReplaceSongFileString, song))) {
            outcome.message = song + " exists and was not replaced";
            return false;
        }
    }
    return true;
}

bool ConversionDriver::SplitIntoFormat1(const std::string& path, const std::string& prefix, int songCount)
{
    // Temporary song names that clash with no file, since each is deleted after its conversion.
    std::string temporaryPrefix;
    do
        temporaryPrefix = StripExtension(MakeNewFileName(".mid"));
    while (AnySongFileExists(temporaryPrefix, songCount));

    bool ok = SplitSongs(temporaryPrefix, path, m_console);
    for (int number = 1;; ++number) {
        const std::string song = SongFileName(temporaryPrefix, number);
        if (!FileExists(song))
            break;
        // Every song must convert for the whole to count as done.
        ok = Run(kChanSplit, song, SongFileName(prefix, number), m_console) && ok;
        m_files.Remove(song);
    }
    return ok;
}

void ConversionDriver::Fail(ConversionOutcome& outcome, int stringId, const std::string& first,
                            const std::string& second)
{
    outcome.result = ConversionResult::Failed;
    outcome.messageId = stringId;
    outcome.message = FormatDriverString(stringId, first, second);
    m_prompts.ShowMessage(stringId, outcome.message);
}
