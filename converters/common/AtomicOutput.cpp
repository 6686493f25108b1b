// AtomicOutput: the exclusive temporary beside the final name, its sync, and its rename into place.
#include "converters/common/AtomicOutput.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "converters/common/WriteBehind.h"

namespace {

constexpr int kMaxAttempts = 100;
// A file name has at most 255 bytes; this leaves room for the temporary's dot and suffix.
constexpr size_t kMaxNameStem = 200;
// Less the umask, as a file that fopen creates.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;
// The syncs of many outputs run on this many threads at once: each sync ends with a flush of the
// disk's cache, and flushes asked for together are done as one. A rename that replaces a file frees
// the old file's blocks, which takes longer than the rename itself; on several threads those overlap.
// Measured on ext4 with 255 small files: 16 threads take 40 % less time for the syncs than 4, and a
// quarter of one thread's time for the renames over older files; 64 threads are slower again.
constexpr size_t kSyncThreads = 16;
// A thread costs about as much to start as a sync takes (60 us): a few outputs share one. A rename
// over a long file takes much longer (1.5 ms for 1.4 MB: its pages and blocks are freed), so each
// such output gets a thread of its own.
constexpr size_t kOutputsPerThread = 4;
constexpr off_t kLongReplacedFile = 256 * 1024;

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
    return FolderOf(finalPath) + "." + NameOf(finalPath).substr(0, kMaxNameStem) + "." + std::to_string(getpid()) +
           "-" + std::to_string(++temporaryCounter) + ".tmp";
}

bool IsSystemName(const std::string& path)
{
    return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

// The signals that end a tool at the user's (or the shell's) request.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Every temporary of the process not yet committed or removed, for the signal handler. A set, as a
// run of many songs holds them all until it commits them one by one.
std::set<std::string>& LiveTemporaries()
{
    static std::set<std::string> live;
    return live;
}

// The ending signals wait while the list of temporaries changes, so the handler never sees it
// half changed.
class EndingSignalsHeld {
public:
    EndingSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kEndingSignals)
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &m_before);
    }
    ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &m_before, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t m_before;
};

void AddLive(const std::string& path)
{
    EndingSignalsHeld held;
    LiveTemporaries().insert(path);
}

void RemoveLive(const std::string& path)
{
    EndingSignalsHeld held;
    LiveTemporaries().erase(path);
}

extern "C" void RemoveTemporariesAndEnd(int signal)
{
    for (const std::string& path : LiveTemporaries())
        unlink(path.c_str());
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// Runs sync(index), then rename(index), for each index below count, on up to threads threads
// started once for both (the caller's among them; if one cannot be started, the ones there are do the
// rest): no rename starts before every sync has ended, and none when a sync failed. Neither may
// change the list of temporaries: the signal handler may run on any of the threads meanwhile.
template <typename Sync, typename Rename>
void SyncThenRename(size_t count, size_t threads, const Sync& sync, const Rename& rename)
{
    std::atomic<size_t> nextSync{0};
    std::atomic<size_t> nextRename{0};
    std::mutex mutex;
    std::condition_variable allSynced;
    size_t synced = 0;
    bool failed = false;
    const auto work = [&] {
        for (size_t index; (index = nextSync.fetch_add(1)) < count;) {
            const bool done = sync(index);
            std::lock_guard<std::mutex> lock(mutex);
            failed = failed || !done;
            if (++synced == count)
                allSynced.notify_all();
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            allSynced.wait(lock, [&] { return synced == count; });
            if (failed)
                return;
        }
        for (size_t index; (index = nextRename.fetch_add(1)) < count;)
            rename(index);
    };
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < threads)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No further thread: the rest are done by the ones there are.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

}  // namespace

void AtomicOutput::RemoveTemporariesOnSignals()
{
    LiveTemporaries();
    for (const int signal : kEndingSignals) {
        struct sigaction current;
        // A signal the caller ignores or handles stays so.
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction removing = {};
        removing.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&removing.sa_mask);
        sigaction(signal, &removing, nullptr);
    }
}

// The temporary's descriptor under a stdio stream of its own, which keeps its own position: every
// write names its offset. The first bytes are written at once; past kWriteBehindFrom the rest go to a
// WriteBehind, so that a short output costs no thread. A lender's WriteBehind that waits idle (one of
// an earlier output of the run) takes every byte: it costs no thread any more.
struct AtomicOutput::Stream {
    static constexpr off_t kWriteBehindFrom = OutputFile::kWritebackStep;

    OutputFile file;
    WriteBehindLender* lender = nullptr;  // lends the WriteBehind, when set
    std::unique_ptr<WriteBehind> behind;
    bool behindTried = false;  // once: without memory for its blocks, the rest is written at once
    off_t position = 0;
    off_t end = 0;  // of the bytes given, written or not

    static ssize_t Write(void* cookie, const char* bytes, size_t size)
    {
        Stream& stream = *static_cast<Stream*>(cookie);
        if (!stream.behindTried && (stream.end >= kWriteBehindFrom || (stream.lender && stream.lender->Idle()))) {
            stream.behindTried = true;
            stream.behind = stream.lender ? stream.lender->Lend(stream.file) : WriteBehind::Start(stream.file);
        }
        size_t done = size;
        if (!stream.behind)
            done = stream.file.WriteAt(bytes, size, stream.position);
        else if (!stream.behind->Write(bytes, size, stream.position))
            done = 0;
        stream.position += static_cast<off_t>(done);
        stream.end = std::max(stream.end, stream.position);
        // Fewer bytes than given tell the stream of an error, whose errno the write left.
        return static_cast<ssize_t>(done);
    }
    static int Seek(void* cookie, off64_t* offset, int whence)
    {
        Stream& stream = *static_cast<Stream*>(cookie);
        const off_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? stream.position : stream.end;
        const off_t at = from + *offset;
        if (whence < SEEK_SET || whence > SEEK_END || at < 0) {
            errno = EINVAL;
            return -1;
        }
        stream.position = *offset = at;
        return 0;
    }
    // The descriptor outlives the stream: the sync needs it.
    static int CloseStream(void*) { return 0; }

    // Every byte given is in the file, or errno tells why not.
    bool Drain()
    {
        if (!behind)
            return true;
        const bool written = behind->Finish();
        const int error = errno;
        if (lender)
            lender->TakeBack(std::move(behind));
        behind.reset();
        errno = error;
        return written;
    }
};

AtomicOutput::AtomicOutput(std::string finalPath, IfExists ifExists, WriteBehindLender* lender)
    : m_finalPath(std::move(finalPath)), m_target(m_finalPath), m_ifExists(ifExists)
{
    struct stat existing;
    const bool exists = stat(m_finalPath.c_str(), &existing) == 0;
    if (exists && m_ifExists == IfExists::Refuse) {
        Fail(EEXIST);
        return;
    }
    // A rename would put a regular file in place of a device or a pipe; and /dev/stdout, /dev/fd/1
    // and the like lead to a handle someone holds open, whatever it is. No temporary goes there.
    if ((exists && !S_ISREG(existing.st_mode)) || (m_ifExists == IfExists::Replace && IsSystemName(m_finalPath))) {
        m_direct = true;
        m_file = std::fopen(m_finalPath.c_str(), "wb");
        if (!m_file)
            Fail(errno);
        return;
    }
    if (!exists) {
        CreateTemporary(nullptr, lender);
        return;
    }
    // A link stays a link: the file it leads to is the one replaced.
    struct stat entry;
    if (lstat(m_finalPath.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        if (char* resolved = realpath(m_finalPath.c_str(), nullptr)) {
            m_target = resolved;
            std::free(resolved);
        }
    }
    m_replacedBytes = existing.st_size;
    CreateTemporary(&existing, lender);
}

AtomicOutput::~AtomicOutput()
{
    CloseHandles();
    if (!m_temporaryPath.empty()) {
        unlink(m_temporaryPath.c_str());
        RemoveLive(m_temporaryPath);
    }
}

bool AtomicOutput::CreateTemporary(const struct stat* replaced, WriteBehindLender* lender)
{
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const std::string name = TemporaryName(m_target);
        // Held from the file's creation to its listing: an ending signal never finds it unlisted.
        EndingSignalsHeld held;
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return Fail(errno);
        }
        m_temporaryPath = name;
        AddLive(name);
        // The new file takes the place of the old one with its permissions (and owner, where allowed).
        if (replaced) {
            fchmod(descriptor, replaced->st_mode & kPermissionBits);
            [[maybe_unused]] const int ignored = fchown(descriptor, replaced->st_uid, replaced->st_gid);
        }
        m_stream = std::make_unique<Stream>();
        m_stream->file.descriptor = descriptor;
        m_stream->lender = lender;
        m_file = fopencookie(m_stream.get(), "w", {nullptr, Stream::Write, Stream::Seek, Stream::CloseStream});
        return m_file || Fail(errno);
    }
    return Fail(EEXIST);
}

std::string AtomicOutput::Folder() const
{
    const std::string folder = FolderOf(Path());
    return folder.empty() ? "." : folder;
}

void AtomicOutput::WriteAtOnce()
{
    if (m_stream)
        m_stream->behindTried = true;
}

bool AtomicOutput::Close()
{
    if (!m_file)
        return m_errorNumber == 0 && (m_direct || !m_temporaryPath.empty());
    FILE* file = m_file;
    m_file = nullptr;
    int error = std::fflush(file) == 0 ? 0 : errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    // The write-out of what is left is the sync's: started here, it would cost the caller's thread
    // the time, one file after the other, instead of the sync's threads at once.
    if (m_stream && !m_stream->Drain() && error == 0)
        error = errno;
    if (m_stream && close(m_stream->file.descriptor) != 0 && error == 0)
        error = errno;
    if (m_stream)
        m_size = m_stream->end;
    m_stream.reset();
    return error == 0 || Fail(error);
}

bool AtomicOutput::Commit()
{
    if (m_direct)
        return Close();
    return Sync() && Close() && PutInPlace();
}

AtomicOutput* AtomicOutput::CommitAll(const std::vector<AtomicOutput*>& outputs)
{
    for (AtomicOutput* output : outputs)
        if (!output->Close())
            return output;
    std::vector<AtomicOutput*> temporaries;
    for (AtomicOutput* output : outputs)
        if (!output->m_direct)
            temporaries.push_back(output);
    // Every one on the disk before the first takes its final name. By output; each written by one
    // thread only.
    std::vector<char> synced(temporaries.size(), 0);
    std::vector<char> renamed(temporaries.size(), 0);
    size_t shares = 0;
    for (const AtomicOutput* output : temporaries)
        shares += output->m_replacedBytes >= kLongReplacedFile ? kOutputsPerThread : 1;
    SyncThenRename(
        temporaries.size(), std::min(kSyncThreads, (shares + kOutputsPerThread - 1) / kOutputsPerThread),
        [&](size_t index) { return synced[index] = temporaries[index]->Sync(); },
        [&](size_t index) { renamed[index] = temporaries[index]->Rename(); });
    if (AtomicOutput* failed = FirstNotDone(temporaries, synced))
        return failed;
    // The list of temporaries changes on this thread only, with no helper running.
    for (size_t index = 0; index < temporaries.size(); ++index)
        if (renamed[index])
            temporaries[index]->Forget();
    if (AtomicOutput* failed = FirstNotDone(temporaries, renamed))
        return failed;
    return SyncFolders(temporaries);
}

AtomicOutput* AtomicOutput::FirstNotDone(const std::vector<AtomicOutput*>& outputs, const std::vector<char>& done)
{
    for (size_t index = 0; index < outputs.size(); ++index)
        if (!done[index])
            return outputs[index];
    return nullptr;
}

// Each folder's entries synced once, after all its renames: the new names are on the disk too.
AtomicOutput* AtomicOutput::SyncFolders(const std::vector<AtomicOutput*>& outputs)
{
    std::set<std::string> synced;
    for (AtomicOutput* output : outputs) {
        const std::string folder = FolderOf(output->m_target);
        if (!synced.insert(folder).second)
            continue;
        const int handle = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool done = handle >= 0 && fsync(handle) == 0;
        const int error = errno;
        if (handle >= 0)
            close(handle);
        if (!done) {
            output->Fail(error);
            return output;
        }
    }
    return nullptr;
}

// The bytes on the disk before the rename, so that no crash leaves the final name on a file that
// lost its content.
bool AtomicOutput::Sync()
{
    // Synced behind already, or failed there: a second fsync would not tell of the first one's error.
    if (m_synced || m_errorNumber != 0)
        return m_synced;
    if (m_file) {
        if (std::fflush(m_file) != 0 || !m_stream->Drain() || fsync(m_stream->file.descriptor) != 0)
            return Fail(errno);
        return m_synced = true;
    }
    // Closed already: the temporary is opened again for its sync.
    const int handle = m_temporaryPath.empty() ? -1 : open(m_temporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return Fail(errno);
    m_synced = fsync(handle) == 0;
    const int error = errno;
    close(handle);
    return m_synced || Fail(error);
}

bool AtomicOutput::PutInPlace()
{
    if (!Rename())
        return false;
    Forget();
    return true;
}

bool AtomicOutput::Rename()
{
    if (m_ifExists == IfExists::Replace)
        return std::rename(m_temporaryPath.c_str(), m_target.c_str()) == 0 || Fail(errno);
    if (renameat2(AT_FDCWD, m_temporaryPath.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without the no-replace rename: a hard link refuses an existing name alike.
    if (errno != EINVAL && errno != ENOSYS)
        return Fail(errno);
    if (link(m_temporaryPath.c_str(), m_target.c_str()) != 0)
        return Fail(errno);
    unlink(m_temporaryPath.c_str());
    return true;
}

void AtomicOutput::Forget()
{
    RemoveLive(m_temporaryPath);
    m_temporaryPath.clear();
}

bool AtomicOutput::Fail(int errorNumber)
{
    m_errorNumber = errorNumber;
    CloseHandles();
    return false;
}

void AtomicOutput::CloseHandles()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (m_stream) {
        m_stream->Drain();
        close(m_stream->file.descriptor);
        m_stream.reset();
    }
}
