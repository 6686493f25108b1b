// Fuzz target: the conversion driver on a fuzzed file, listed and converted as the user would.
// Whatever the file holds, the user's content survives: either the conversion is done (its backup
// beside it) or the file is as it was, with a message when something was asked and not done.
#include <string>

#include "app/model/ConversionDriver.h"
#include "app/model/DriverStrings.h"
#include "app/model/FormatProbe.h"
#include "fuzz/FuzzWorkspace.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/SmfBuilder.h"

namespace {

bool SameBytes(const std::string& path, const uint8_t* data, size_t size)
{
    return SmfBuilder::ReadFileBytes(path) == Bytes(data, data + size);
}

// Song n of the default prefix, which is the source's path without its extension.
std::string SongFile(const std::string& source, int song)
{
    return source.substr(0, source.size() - 4) + std::to_string(song) + ".mid";
}

void CheckInPlace(const std::string& source, int target, bool failed, const uint8_t* data, size_t size)
{
    const std::string backup = source.substr(0, source.size() - 4) + ".bak";
    Require(SameBytes(backup, data, size), "the backup does not hold the unconverted file");
    if (failed)
        Require(SameBytes(source, data, size), "a failed conversion did not restore the file");
    else
        Require(IsReadable(source) && ProbeFormat(source, false) == target,
                "a conversion reported as done left no readable file of the target format");
}

void CheckSongs(const std::string& source, int target, bool failed, const uint8_t* data, size_t size)
{
    Require(SameBytes(source, data, size), "the song route changed its source");
    if (failed)
        return;
    for (int song = 1; song <= ProbeTrackCount(source); ++song)
        Require(IsReadable(SongFile(source, song)) && ProbeFormat(SongFile(source, song), false) == target,
                "a song reported as converted is not a readable file of the target format");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The last byte picks the target format and the check option; the others are the file.
    const int target = data[size - 1] % 3;
    ListOptions options;
    options.checkFormat = (data[size - 1] / 3) % 2;
    --size;
    FuzzWorkspace::Run run(FuzzWorkspace::Get(), data, size);
    const std::string& source = run.Input();
    const int openBefore = OpenFileCount();
    {
        MidiFileList list(options);
        RecordingPrompts prompts;
        ConversionDriver driver(list, prompts);
        if (list.AddPath(source)) {
            const int format = ProbeFormat(source, options.checkFormat != 0);
            const bool converts = format != target && format <= kFormat2 && IsReadable(source);
            driver.ConvertEntry(0, target);

            bool failed = false;
            for (const auto& message : prompts.messages) {
                failed = true;
                const std::string unexpected = "unexpected message: " + message.text;
                Require(message.id == kConversionFailedString, unexpected.c_str());
            }
            if (!converts)
                Require(!failed && SameBytes(source, data, size), "a file that needs no conversion was touched");
            else if (format == kFormat2)
                CheckSongs(source, target, failed, data, size);
            else
                CheckInPlace(source, target, failed, data, size);
        }
    }
    Require(OpenFileCount() == openBefore, "the driver left a file open");
    return 0;
}
