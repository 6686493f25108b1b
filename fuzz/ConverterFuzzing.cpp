// Fuzz harness for the converter entries.
#include "fuzz/ConverterFuzzing.h"

#include "app/model/FormatProbe.h"
#include "fuzz/FuzzWorkspace.h"
#include "tests/support/OpenFiles.h"

namespace {

// The names are relative, so they resolve only while the guard in FuzzConverter keeps the
// workspace as current directory. With a null output, a source probed at two tracks gives
// song1.mid and song2.mid, and a count of zero gives an empty list, which leaves CheckPromise no
// output to check.
std::vector<std::string> Outputs(const ConversionPromise& promise, const std::string& source)
{
    if (promise.output)
        return {promise.output};
    std::vector<std::string> songs;
    for (int song = 1; song <= ProbeTrackCount(source); ++song)
        songs.push_back("song" + std::to_string(song) + ".mid");
    return songs;
}

void CheckPromise(const ConversionPromise& promise, const std::string& source)
{
    if (!IsReadable(source))
        return;
    Require(ProbeFormat(source, false) == promise.sourceFormat, "a source of another format was converted");
    for (const std::string& output : Outputs(promise, source)) {
        Require(IsReadable(output), "the output of a readable source does not read");
        Require(ProbeFormat(output, false) == promise.outputFormat, "the output has the wrong format");
    }
}

}  // namespace

void FuzzConverter(ConverterEntry entry, const std::vector<std::string>& args, const ConversionPromise& promise,
                   const uint8_t* data, size_t size)
{
    FuzzWorkspace::Run run(FuzzWorkspace::Get(), data, size);
    std::vector<const char*> argv;
    // argv borrows its pointers from args and run, which both outlive the call. No null pointer
    // ends it, so entry has to go by argc.
    for (const std::string& arg : args)
        argv.push_back(arg == kSourceArgument ? run.Input().c_str() : arg.c_str());

    // Counted once the guard has written and closed the input, so a difference after the call
    // comes from entry.
    const int openBefore = OpenFileCount();
    const int result = entry(static_cast<int>(argv.size()), argv.data());
    Require(OpenFileCount() == openBefore, "the converter left a file open");
    Require(result == 0 || result == 1, "the converter returned neither 0 nor 1");
    Require(run.InputUnchanged(), "the converter changed its source file");
    // A result of 1 promises nothing about outputs.
    if (result == 0)
        CheckPromise(promise, run.Input());
}
