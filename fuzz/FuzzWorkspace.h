// Fuzz harness support: a private directory per fuzzing process in which each run writes its input
// to a file and leaves its outputs, emptied again after the run, and the checks a run must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzWorkspace {
public:
    static constexpr const char* kInputName = "in.mid";

    // The process's workspace; created on first use, removed when the process exits normally.
    static FuzzWorkspace& Get();

    // Writes the input to kInputName and enters the directory; the returned guard empties the
    // directory and goes back to the previous current directory.
    class Run {
    public:
        Run(FuzzWorkspace& workspace, const uint8_t* data, size_t size);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        // Absolute path of the input file.
        const std::string& Input() const { return m_input; }
        // True when the input file still holds exactly the bytes written.
        bool InputUnchanged() const;

    private:
        FuzzWorkspace& m_workspace;
        std::string m_previousDirectory;
        std::string m_input;
        const uint8_t* m_data;
        size_t m_size;
    };

    ~FuzzWorkspace();
    FuzzWorkspace(const FuzzWorkspace&) = delete;
    FuzzWorkspace& operator=(const FuzzWorkspace&) = delete;

private:
    FuzzWorkspace();
    void Empty();
    std::string m_path;
};

// Ends the run as a finding (the fuzzer keeps the input) unless the condition holds.
void Require(bool condition, const char* what);
