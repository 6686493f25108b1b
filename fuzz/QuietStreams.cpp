// Fuzz targets whose code under test reports on the standard streams at every run (the converters'
// progress and refusals, the reader's default reports): libFuzzer's -close_fd_mask=3 is added to the
// command line, so both streams are discarded while libFuzzer and the sanitizers still report.
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-close_fd_mask=", 15) == 0)
            return 0;
    static std::vector<char*> arguments;
    static char closeBoth[] = "-close_fd_mask=3";
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, closeBoth);
    arguments.push_back(nullptr);
    *argv = arguments.data();
    *argc += 1;
    return 0;
}
