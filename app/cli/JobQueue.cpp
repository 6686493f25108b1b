// The job queue: a waiting line per folder with a bounded look-ahead past jobs that must wait, and
// the folders ordered by their jobs under way.
#include "app/cli/JobQueue.h"

#include <algorithm>
#include <unordered_map>

namespace {

// How far past waiting jobs of a folder the queue looks for one that may start; beyond it, it
// waits too.
constexpr size_t kLookAhead = 256;

// A folder is passed over for one with fewer conversions under way only in steps of this many: a
// worker's file under way and the next one it is handed then lie in one folder, so that a single
// worker does not alternate between folders (the synced writes of two folders cost more than of one).
constexpr int kTurnsPerFolder = 2;

bool AllDigits(const std::string& text, size_t from)
{
    return std::all_of(text.begin() + static_cast<long>(from), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool RootsMayClash(const NameRoot& a, const NameRoot& b)
{
    if (a.folder != b.folder)
        return false;
    if (a.root == b.root)
        return true;
    const NameRoot& shorter = a.root.size() <= b.root.size() ? a : b;
    const NameRoot& longer = a.root.size() <= b.root.size() ? b : a;
    return shorter.numbered && longer.root.compare(0, shorter.root.size(), shorter.root) == 0 &&
           AllDigits(longer.root, shorter.root.size());
}

JobQueue::JobQueue(std::vector<NameRoot> roots) : m_roots(std::move(roots)), m_waiting(m_roots.size())
{
    std::unordered_map<std::string, int> groups;
    std::unordered_map<int, int> folders;
    m_groupOf.reserve(m_roots.size());
    m_folderOf.reserve(m_roots.size());
    for (size_t job = 0; job < m_roots.size(); ++job) {
        const NameRoot& name = m_roots[job];
        const size_t end = name.root.find_last_not_of("0123456789");
        const std::string key =
            std::to_string(name.folder) + '/' + name.root.substr(0, end == std::string::npos ? 0 : end + 1);
        m_groupOf.push_back(groups.emplace(key, static_cast<int>(groups.size())).first->second);
        const int folder = folders.emplace(name.folder, static_cast<int>(folders.size())).first->second;
        m_folderOf.push_back(folder);
        if (static_cast<size_t>(folder) == m_folders.size())
            m_folders.emplace_back();
        m_folders[static_cast<size_t>(folder)].waiting.push_back(static_cast<int>(job));
    }
    m_running.resize(groups.size());
    for (size_t folder = 0; folder < m_folders.size(); ++folder)
        m_ready.insert({0, static_cast<int>(folder)});
}

bool JobQueue::ClashesWithAny(int job, const std::vector<int>& others) const
{
    return std::any_of(others.begin(), others.end(), [&](int other) {
        return RootsMayClash(m_roots[static_cast<size_t>(job)], m_roots[static_cast<size_t>(other)]);
    });
}

int JobQueue::TakeStartable(Folder& folder)
{
    // Jobs passed over keep their turn ahead of every later job whose names they may write.
    std::unordered_map<int, std::vector<int>> passed;  // by group
    const size_t end = std::min(folder.waiting.size(), kLookAhead);
    for (size_t at = 0; at < end; ++at) {
        const int job = folder.waiting[at];
        const int group = m_groupOf[static_cast<size_t>(job)];
        if (ClashesWithAny(job, m_running[static_cast<size_t>(group)]) || ClashesWithAny(job, passed[group])) {
            passed[group].push_back(job);
            continue;
        }
        folder.waiting.erase(folder.waiting.begin() + static_cast<long>(at));
        return job;
    }
    return -1;
}

void JobQueue::CountRunning(int folder, int change)
{
    Folder& entry = m_folders[static_cast<size_t>(folder)];
    m_ready.erase({entry.running / kTurnsPerFolder, folder});
    entry.running += change;
    if (!entry.waiting.empty())
        m_ready.insert({entry.running / kTurnsPerFolder, folder});
}

int JobQueue::Start()
{
    // A folder with nothing under way has no job that must wait, so the search rarely goes past
    // the first few folders.
    for (auto ready = m_ready.begin(); ready != m_ready.end(); ++ready) {
        const int folder = ready->second;
        const int job = TakeStartable(m_folders[static_cast<size_t>(folder)]);
        if (job < 0)
            continue;
        m_running[static_cast<size_t>(m_groupOf[static_cast<size_t>(job)])].push_back(job);
        --m_waiting;
        CountRunning(folder, +1);
        return job;
    }
    return -1;
}

void JobQueue::Finish(int job)
{
    std::vector<int>& running = m_running[static_cast<size_t>(m_groupOf[static_cast<size_t>(job)])];
    running.erase(std::remove(running.begin(), running.end(), job), running.end());
    CountRunning(m_folderOf[static_cast<size_t>(job)], -1);
}

void JobQueue::Return(int job)
{
    // No job it may clash with has started since it did, so it keeps its turn.
    m_folders[static_cast<size_t>(m_folderOf[static_cast<size_t>(job)])].waiting.push_front(job);
    ++m_waiting;
    Finish(job);
}
