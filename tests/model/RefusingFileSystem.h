// Model tests: the real disk, except for the operations a test makes refuse, the way a
// write-protected file or an unwritable directory would (permission bits do not stop root).
#pragma once

#include <string>

#include "app/model/FileSystem.h"

class RefusingFileSystem : public DiskFileSystem {
public:
    bool CopyWithoutOverwrite(const std::string& from, const std::string& to) override
    {
        return !refuseBackupCopy && DiskFileSystem::CopyWithoutOverwrite(from, to);
    }
    bool IsWritable(const std::string& path) override { return !writeProtected && DiskFileSystem::IsWritable(path); }

    bool refuseBackupCopy = false;  // as if the directory could not be written
    bool writeProtected = false;    // as if the source were read-only
};
