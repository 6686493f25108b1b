// Test fixtures: a fresh directory under the system's temporary directory, removed with its
// contents when the object goes; optionally the process's current directory meanwhile.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "cadenzor-test-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir()
    {
        if (m_restoreTo)
            std::filesystem::current_path(*m_restoreTo);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // m_path + "/" + name
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    // Every name in the directory, hidden ones included, sorted: what a run left behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Makes this the current directory until destruction.
    void Enter()
    {
        if (!m_restoreTo)
            m_restoreTo = std::make_unique<std::filesystem::path>(std::filesystem::current_path());
        std::filesystem::current_path(m_path);
    }

private:
    std::string m_path;
    std::unique_ptr<std::filesystem::path> m_restoreTo;
};
