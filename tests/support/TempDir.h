// Test fixtures: a fresh directory under the system's temporary directory, removed with its
// contents when the object goes; optionally the process's current directory meanwhile.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "cadenzor-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir()
    {
        if (restoreTo_)
            std::filesystem::current_path(*restoreTo_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // path_ + "/" + name
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // Makes this the current directory until destruction.
    void Enter()
    {
        if (!restoreTo_)
            restoreTo_ = std::make_unique<std::filesystem::path>(std::filesystem::current_path());
        std::filesystem::current_path(path_);
    }

private:
    std::string path_;
    std::unique_ptr<std::filesystem::path> restoreTo_;
};
