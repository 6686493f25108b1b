// Fuzz harness for the converter entries.
#include "ConverterFuzzing.h"

#include "FuzzWorkspace.h"
#include "OpenFiles.h"

void FuzzConverter(ConverterEntry entry, const std::vector<std::string>& args, const uint8_t* data, size_t size)
{
    FuzzWorkspace::Run run(FuzzWorkspace::Get(), data, size);
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg == kSourceArgument ? run.Input().c_str() : arg.c_str());

    const int openBefore = OpenFileCount();
    const int result = entry(static_cast<int>(argv.size()), argv.data());
    Require(OpenFileCount() == openBefore, "the converter left a file open");
    Require(result == 0 || result == 1, "the converter returned neither 0 nor 1");
    Require(run.InputUnchanged(), "the converter changed its source file");
}
