// The driver's file operations on the real disk.
#include "app/model/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <vector>

#include "converters/common/AtomicOutput.h"

namespace fs = std::filesystem;

namespace {

// Copies, removes and probes files on disk. Both public copies go through Copy, which streams the
// source into an AtomicOutput and commits it only once every byte is across. A failure leaves its
// reason in m_lastError; Copy clears that text at its start, while Remove and IsWritable touch it
// only when they fail.
constexpr size_t kCopyPiece = 64 * 1024;
constexpr mode_t kPermissionBits = 07777;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Every byte of source into target; the system's error number when one fails, else 0.
int CopyBytes(FILE* source, FILE* target)
{
    std::vector<char> piece(kCopyPiece);
    for (;;) {
        const size_t got = std::fread(piece.data(), 1, piece.size(), source);
        // The piece is written before its length is judged, because the last one is usually short:
        // 70000 bytes go as 65536 and then 4464.
        if (got > 0 && std::fwrite(piece.data(), 1, got, target) != got)
            return errno;
        // A short read means the end of the file or a fault, and only ferror tells them apart.
        if (got < piece.size())
            return std::ferror(source) ? errno : 0;
    }
}

}  // namespace

bool DiskFileSystem::CopyWithoutOverwrite(const std::string& from, const std::string& to)
{
    return Copy(from, to, false);
}

bool DiskFileSystem::CopyReplacing(const std::string& from, const std::string& to)
{
    return Copy(from, to, true);
}

bool DiskFileSystem::Copy(const std::string& from, const std::string& to, bool replace)
{
    m_lastError.clear();
    std::unique_ptr<FILE, FileCloser> source(std::fopen(from.c_str(), "rb"));
    if (!source) {
        m_lastError = from + ": " + std::strerror(errno);
        return false;
    }
    AtomicOutput target(to, replace ? AtomicOutput::IfExists::Replace : AtomicOutput::IfExists::Refuse);
    // If the target did not open, this number stands as the result and nothing is copied.
    int error = target.ErrorNumber();
    struct stat status;
    // A new file gets the permissions of the one it copies.
    if (target.File() && !replace && fstat(fileno(source.get()), &status) == 0)
        chmod(target.Path().c_str(), status.st_mode & kPermissionBits);
    if (target.File())
        error = CopyBytes(source.get(), target.File());
    // Commits only after a full copy, so a failed one never takes the target's name.
    if (error == 0 && !target.Commit())
        error = target.ErrorNumber();
    // A read fault marks the source stream; any other error is put down to the target.
    if (error != 0)
        m_lastError = (std::ferror(source.get()) ? from : to) + ": " + std::strerror(error);
    return error == 0;
}

bool DiskFileSystem::Remove(const std::string& path)
{
    std::error_code error;
    const bool removed = fs::remove(path, error);
    // Removing a path that does not exist returns false without an error, which leaves the reason
    // empty.
    if (!removed)
        m_lastError = error ? path + ": " + error.message() : std::string();
    return removed;
}

bool DiskFileSystem::IsWritable(const std::string& path)
{
    // A successful call need not reset errno, so an old value could pass for this call's reason.
    errno = 0;
    // The :: picks the free function; without it the name would find this method.
    const bool writable = ::IsWritable(path);
    if (!writable)
        m_lastError = errno != 0 ? path + ": " + std::strerror(errno) : std::string();
    return writable;
}

bool IsWritable(const std::string& path)
{
    // "r+b" asks for write access without truncating, so the test costs the file nothing.
    FILE* file = std::fopen(path.c_str(), "r+b");
    // A missing file ends here too, as this mode does not create one.
    if (!file)
        return false;
    std::fclose(file);
    return true;
}
