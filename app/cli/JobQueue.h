// The order in which files are handed to the workers: the order they were found in, except that
// a file waits while another that may write one of its names is being converted, or is still
// waiting before it.
//
// The names a conversion writes all have the form root + digits + extension in one folder: the
// file itself and its backups root.bak, root1.bak, ... (root: the file's name without its
// extension), or the song files prefix1.mid, prefix2.mid, ... (root: the prefix's last part). Two
// conversions may write one name only when both work in the same folder and one's root is the
// other's followed by nothing but digits.
#pragma once

#include <deque>
#include <string>
#include <vector>

struct NameRoot {
    std::string folder;  // the folder the names are written in, in one spelling for all its names
    std::string root;
};

// True when a name of the form a.root + digits can be b.root + digits, in one folder.
bool RootsMayClash(const NameRoot& a, const NameRoot& b);

class JobQueue {
public:
    // Job i writes the names of roots[i]; all start waiting, in index order.
    explicit JobQueue(std::vector<NameRoot> roots);

    // A waiting job that may start now, taken out of the queue; -1 when none may.
    int Start();
    // The job no longer holds its names.
    void Finish(int job);
    size_t Waiting() const { return m_waiting.size(); }

private:
    bool ClashesWithAny(int job, const std::vector<int>& others) const;

    std::vector<NameRoot> m_roots;
    // Roots that may clash share a group: the folder and the root without its trailing digits.
    std::vector<int> m_groupOf;                // by job
    std::vector<std::vector<int>> m_running;   // by group: the jobs under way
    std::deque<int> m_waiting;
};
