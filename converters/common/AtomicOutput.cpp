// AtomicOutput: the exclusive temporary beside the final name, its sync, and its rename into place.
#include "AtomicOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kMaxAttempts = 100;
// A file name has at most 255 bytes; this leaves room for the temporary's dot and suffix.
constexpr size_t kMaxNameStem = 200;
// Less the umask, as a file that fopen creates.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;

// With the process id, a name no earlier attempt of this process used; O_EXCL settles the rest.
unsigned long temporaryCounter = 0;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>.<pid>-<n>.tmp": hidden, and without the final name's extension, so that no list of MIDI
// files shows a half-written one.
std::string TemporaryName(const std::string& finalPath)
{
    return FolderOf(finalPath) + "." + NameOf(finalPath).substr(0, kMaxNameStem) + "." +
           std::to_string(getpid()) + "-" + std::to_string(++temporaryCounter) + ".tmp";
}

bool IsSystemName(const std::string& path)
{
    return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

}  // namespace

AtomicOutput::AtomicOutput(std::string finalPath, IfExists ifExists)
    : finalPath_(std::move(finalPath)), ifExists_(ifExists)
{
    struct stat existing;
    const bool exists = stat(finalPath_.c_str(), &existing) == 0;
    if (exists && ifExists_ == IfExists::Refuse) {
        Fail(EEXIST);
        return;
    }
    // A rename would put a regular file in place of a device or a pipe; and /dev/stdout, /dev/fd/1
    // and the like lead to a handle someone holds open, whatever it is. No temporary goes there.
    if ((exists && !S_ISREG(existing.st_mode)) || (ifExists_ == IfExists::Replace && IsSystemName(finalPath_))) {
        direct_ = true;
        file_ = std::fopen(finalPath_.c_str(), "wb");
        if (!file_)
            Fail(errno);
        return;
    }
    if (!exists) {
        CreateTemporary(nullptr);
        return;
    }
    // A link stays a link: the file it leads to is the one replaced.
    struct stat entry;
    if (lstat(finalPath_.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        if (char* target = realpath(finalPath_.c_str(), nullptr)) {
            finalPath_ = target;
            std::free(target);
        }
    }
    CreateTemporary(&existing);
}

AtomicOutput::~AtomicOutput()
{
    if (file_)
        std::fclose(file_);
    if (!temporaryPath_.empty())
        unlink(temporaryPath_.c_str());
}

bool AtomicOutput::CreateTemporary(const struct stat* replaced)
{
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const std::string name = TemporaryName(finalPath_);
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return Fail(errno);
        }
        temporaryPath_ = name;
        // The new file takes the place of the old one with its permissions (and owner, where allowed).
        if (replaced) {
            fchmod(descriptor, replaced->st_mode & kPermissionBits);
            [[maybe_unused]] const int ignored = fchown(descriptor, replaced->st_uid, replaced->st_gid);
        }
        file_ = fdopen(descriptor, "wb");
        if (!file_) {
            const int error = errno;
            close(descriptor);
            return Fail(error);
        }
        return true;
    }
    return Fail(EEXIST);
}

bool AtomicOutput::Complete()
{
    if (!file_)
        return errorNumber_ == 0 && (direct_ || !temporaryPath_.empty());
    FILE* file = file_;
    file_ = nullptr;
    int error = 0;
    if (std::fflush(file) != 0)
        error = errno;
    // A device or a pipe keeps nothing to sync.
    else if (!direct_ && fsync(fileno(file)) != 0)
        error = errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    return error == 0 || Fail(error);
}

bool AtomicOutput::Commit()
{
    if (!Complete())
        return false;
    return direct_ || PutInPlace();
}

bool AtomicOutput::PutInPlace()
{
    if (ifExists_ == IfExists::Replace) {
        if (std::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0)
            return Fail(errno);
    } else if (renameat2(AT_FDCWD, temporaryPath_.c_str(), AT_FDCWD, finalPath_.c_str(), RENAME_NOREPLACE) != 0) {
        // A file system without the no-replace rename: a hard link refuses an existing name alike.
        if (errno != EINVAL && errno != ENOSYS)
            return Fail(errno);
        if (link(temporaryPath_.c_str(), finalPath_.c_str()) != 0)
            return Fail(errno);
        unlink(temporaryPath_.c_str());
    }
    temporaryPath_.clear();
    return true;
}

bool AtomicOutput::Fail(int errorNumber)
{
    errorNumber_ = errorNumber;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return false;
}
