// Fuzz harness support: the per-process workspace directory and the checks of a run.
#include "fuzz/FuzzWorkspace.h"

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

FuzzWorkspace& FuzzWorkspace::Get()
{
    // Constructed at the first call and destroyed at normal exit. The abort in Require skips the
    // destructor, so a failed run leaves its directory behind.
    static FuzzWorkspace workspace;
    return workspace;
}

FuzzWorkspace::FuzzWorkspace()
{
    // mkdtemp overwrites the six X in place, so it needs a writable buffer, and pattern then holds
    // the real name.
    std::string pattern = (fs::temp_directory_path() / "cadenzor-fuzz-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr, "cannot create the fuzzing workspace");
    m_path = pattern;
}

FuzzWorkspace::~FuzzWorkspace()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void FuzzWorkspace::Empty()
{
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(m_path, ignored))
        fs::remove_all(entry.path(), ignored);
}

// Keeps the data pointer without copying, so the bytes must outlive the guard.
FuzzWorkspace::Run::Run(FuzzWorkspace& workspace, const uint8_t* data, size_t size)
    : m_workspace(workspace), m_input(workspace.m_path + "/" + kInputName), m_data(data), m_size(size)
{
    std::error_code error;
    m_previousDirectory = fs::current_path(error).string();
    FILE* file = std::fopen(m_input.c_str(), "wb");
    // The result of fclose counts too, since buffered bytes may fail to reach the file only then.
    Require(file && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0,
            "cannot write the fuzzed input");
    fs::current_path(workspace.m_path, error);
    Require(!error, "cannot enter the fuzzing workspace");
}

FuzzWorkspace::Run::~Run()
{
    std::error_code error;
    // Leaves the directory before emptying it; the directory itself stays for the next run.
    fs::current_path(m_previousDirectory, error);
    m_workspace.Empty();
}

bool FuzzWorkspace::Run::InputUnchanged() const
{
    FILE* file = std::fopen(m_input.c_str(), "rb");
    if (!file)
        return false;
    bool same = true;
    size_t at = 0;
    // With three bytes written, a fourth in the file fails at < m_size before m_data is read past
    // its end; a file cut to two fails the final length comparison.
    for (int c; (c = std::fgetc(file)) != EOF; ++at)
        same = same && at < m_size && c == m_data[at];
    std::fclose(file);
    return same && at == m_size;
}

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    // The report descriptor survives -close_fd_mask, which silences the converters' chatter.
    __sanitizer_report_error_summary(what);
    std::abort();
}
