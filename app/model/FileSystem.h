// The few file operations the conversion driver needs, behind an interface so that tests can make
// them refuse (a write-protected file, an unwritable directory) even when run as root.
#pragma once

#include <string>

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Copies from to to; fails, touching nothing, when to exists. to is whole or absent.
    virtual bool CopyWithoutOverwrite(const std::string& from, const std::string& to) = 0;
    // Copies from to to, replacing its content in one step: to holds the old or the new bytes.
    virtual bool CopyReplacing(const std::string& from, const std::string& to) = 0;
    virtual bool Remove(const std::string& path) = 0;
    virtual bool IsWritable(const std::string& path) = 0;
    // The system's reason for the last operation that failed; empty when unknown.
    virtual std::string LastError() const { return {}; }
};

// The real files: each copy goes into a temporary beside its target that takes the target's name
// only when complete and on disk.
class DiskFileSystem : public FileSystem {
public:
    bool CopyWithoutOverwrite(const std::string& from, const std::string& to) override;
    bool CopyReplacing(const std::string& from, const std::string& to) override;
    bool Remove(const std::string& path) override;
    bool IsWritable(const std::string& path) override;
    std::string LastError() const override { return m_lastError; }

private:
    bool Copy(const std::string& from, const std::string& to, bool replace);

    std::string m_lastError;
};

// True when the existing file at path can be opened for writing. Its content is left as it is.
bool IsWritable(const std::string& path);
