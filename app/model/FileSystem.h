// The few file operations the conversion driver needs, behind an interface so that tests can make
// them refuse (a write-protected file, an unwritable directory) even when run as root.
#pragma once

#include <string>
#include <system_error>

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Copies from to to; fails, touching nothing, when to exists.
    virtual bool CopyWithoutOverwrite(const std::string& from, const std::string& to) = 0;
    // Copies from to to, replacing its content.
    virtual bool CopyReplacing(const std::string& from, const std::string& to) = 0;
    virtual bool Remove(const std::string& path) = 0;
    virtual bool IsWritable(const std::string& path) = 0;
    // The system's words for why the last operation that failed did; empty when unknown.
    virtual std::string LastError() const { return std::string(); }
};

// The real files, through std::filesystem and stdio.
class DiskFileSystem : public FileSystem {
public:
    bool CopyWithoutOverwrite(const std::string& from, const std::string& to) override;
    bool CopyReplacing(const std::string& from, const std::string& to) override;
    bool Remove(const std::string& path) override;
    bool IsWritable(const std::string& path) override;
    std::string LastError() const override { return m_lastError; }

private:
    bool Note(bool done, const std::error_code& error);

    std::string m_lastError;
};

// True when the existing file at path can be opened for writing. Its content is left as it is.
bool IsWritable(const std::string& path);
