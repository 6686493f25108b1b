// The order in which files are handed to the workers: within a folder, the order they were found
// in, except that a file waits while another that may write one of its names is being converted,
// or is still waiting before it. Among folders, the next file comes from a folder with the fewest
// conversions under way, counted in pairs: conversions in one folder take turns at its directory's
// lock, so workers spread over the folders get on faster.
//
// The names a conversion writes have the form root + digits + extension in one folder: the file
// itself and its backup root.bak (root: the file's name without its extension), where root.bak is
// taken root1.bak, root2.bak, ...; or the song files prefix1.mid, prefix2.mid, ... (root: the
// prefix's last part). Two conversions may write one name only when both work in the same folder
// and have the same root, or one's root is the other's followed by nothing but digits and the
// shorter one writes numbered names.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct NameRoot {
    int folder;  // the folder the names are written in, one number for all its spellings
    std::string root;
    bool numbered;  // song files, or backups beyond root.bak: root + digits + extension
};

// True when the two conversions may write a name in common.
bool RootsMayClash(const NameRoot& a, const NameRoot& b);

class JobQueue {
public:
    // Job i writes the names of roots[i]; all start waiting, in index order.
    explicit JobQueue(std::vector<NameRoot> roots);

    // A waiting job that may start now, taken out of the queue; -1 when none may.
    int Start();
    // The job no longer holds its names.
    void Finish(int job);
    // A started job that was not begun after all: it waits again, ahead of every other of its folder.
    void Return(int job);
    size_t Waiting() const { return m_waiting; }

private:
    struct Folder {
        std::deque<int> waiting;
        int running = 0;
    };

    // The first job of the folder's waiting ones that may start, taken out; -1 when none may.
    int TakeStartable(Folder& folder);
    bool ClashesWithAny(int job, const std::vector<int>& others) const;
    // Changes the folder's count of jobs under way, keeping m_ready in step.
    void CountRunning(int folder, int change);

    std::vector<NameRoot> m_roots;
    // Roots that may clash share a group: the folder and the root without its trailing digits.
    std::vector<int> m_groupOf;               // by job
    std::vector<std::vector<int>> m_running;  // by group: the jobs under way
    std::vector<int> m_folderOf;              // by job: an index into m_folders
    std::vector<Folder> m_folders;
    std::set<std::pair<int, int>> m_ready;  // (pairs of jobs under way, folder) of the folders with jobs waiting
    size_t m_waiting = 0;
};
