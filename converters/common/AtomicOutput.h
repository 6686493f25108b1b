// A file written whole or not at all: the bytes go into a new exclusive temporary beside the final
// name, and only Commit puts them under that name, once they are on disk. A temporary that is never
// committed is removed, so no failure leaves a partial file under a name a user keeps.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

struct stat;
class WriteBehindLender;

class AtomicOutput {
public:
    enum class IfExists {
        Replace,  // Commit replaces a file under the final path
        Refuse,   // nothing is created when the final path exists, and Commit never clobbers one
    };

    // Creates the temporary in the final path's folder (O_CREAT | O_EXCL, a name no other process or
    // call holds). A final path that is a link is followed to its file. An existing final path that
    // is no regular file (a device, a pipe) cannot be replaced by a rename: under Replace it is
    // opened and written directly, and nothing is ever created or removed beside it. A long output
    // is written behind by a WriteBehind of the lender's, when one is given (it must outlive the
    // output's Close), else by one of its own.
    explicit AtomicOutput(std::string finalPath, IfExists ifExists = IfExists::Replace,
                          WriteBehindLender* lender = nullptr);
    // Removes the temporary unless it was committed; closes the handle.
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    // The handle to write to; null when nothing could be created (ErrorNumber says why).
    FILE* File() const { return m_file; }
    // Where the bytes go: the temporary, or the final path when it is written directly.
    const std::string& Path() const { return m_direct ? m_finalPath : m_temporaryPath; }
    // The folder of Path(): "." for the current one.
    std::string Folder() const;
    // The path as given, for reports; Commit puts the bytes under it (or under the file it links to).
    const std::string& FinalPath() const { return m_finalPath; }
    // The system's error number of the last failure; 0 when nothing failed.
    int ErrorNumber() const { return m_errorNumber; }

    // Before the first byte: every byte is written at once, by no write-behind (an output written
    // on a thread of its own, beside others).
    void WriteAtOnce();

    // Flushes and closes: the temporary holds every byte, still under its own name.
    bool Close();
    // Close, sync the bytes to the disk, then give the temporary the final path: by a rename that
    // replaces a file there, or under Refuse only while no file has that name.
    bool Commit();
    // Commit for the many outputs of one run (a song file each): all closed, then synced several at
    // once, so that the syncs share the disk's work (those an AtomicOutputSyncs synced already are
    // not synced again; one that failed there fails the commit); all synced before the first is
    // renamed; after the renames each folder is synced, so that the new names are on the disk as
    // well. The first output that failed; null when all were committed.
    static AtomicOutput* CommitAll(const std::vector<AtomicOutput*>& outputs);

    // For a program that ends when interrupted (a tool): SIGINT, SIGTERM, SIGHUP and SIGPIPE, while
    // they have their default action, first remove every temporary not yet committed.
    static void RemoveTemporariesOnSignals();

private:
    friend class AtomicOutputSyncs;
    struct Stream;

    bool CreateTemporary(const struct stat* replaced, WriteBehindLender* lender);
    bool Sync();
    static AtomicOutput* FirstNotDone(const std::vector<AtomicOutput*>& outputs, const std::vector<char>& done);
    static AtomicOutput* SyncFolders(const std::vector<AtomicOutput*>& outputs);
    // Rename, then Forget.
    bool PutInPlace();
    // The temporary under the final name; it stays listed for the signal handler.
    bool Rename();
    // The temporary has left its own name: no longer listed, never to be removed.
    void Forget();
    bool Fail(int errorNumber);
    void CloseHandles();

    std::string m_finalPath;
    std::string m_target;  // the final path, a link resolved: the name the temporary takes
    IfExists m_ifExists;
    std::string m_temporaryPath;       // empty when none was created or it has gone
    std::unique_ptr<Stream> m_stream;  // the temporary's descriptor behind m_file
    FILE* m_file = nullptr;
    bool m_direct = false;
    off_t m_size = 0;           // of the closed temporary
    off_t m_replacedBytes = 0;  // of the file under the final name, when there is one
    bool m_synced = false;
    int m_errorNumber = 0;
};
