// The command line of the fuzz targets that run their code in the workspace: libFuzzer's
// -close_fd_mask=3 discards the standard streams, on which the code under test reports at every
// run (libFuzzer and the sanitizers still report), and a relative artifact prefix is made absolute,
// since a crash is written while the harness stands in its workspace directory.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool StartsWith(const char* argument, const char* prefix)
{
    return std::strncmp(argument, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const char kArtifactPrefix[] = "-artifact_prefix=";
    static std::vector<std::string> storage;
    static std::vector<char*> arguments;

    const std::string here = std::filesystem::current_path().string() + "/";
    bool quiet = false;
    bool artifacts = false;
    storage.assign(*argv, *argv + *argc);
    for (std::string& argument : storage) {
        quiet = quiet || StartsWith(argument.c_str(), "-close_fd_mask=");
        if (StartsWith(argument.c_str(), kArtifactPrefix)) {
            artifacts = true;
            const std::string prefix = argument.substr(sizeof kArtifactPrefix - 1);
            if (prefix.empty() || prefix[0] != '/')
                argument = kArtifactPrefix + here + prefix;
        }
    }
    if (!quiet)
        storage.insert(storage.begin() + 1, "-close_fd_mask=3");
    if (!artifacts)
        storage.insert(storage.begin() + 1, kArtifactPrefix + here);

    arguments.clear();
    for (std::string& argument : storage)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    *argv = arguments.data();
    *argc = static_cast<int>(storage.size());
    return 0;
}
