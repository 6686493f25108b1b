// The job queue: a bounded look-ahead past jobs that must wait.
#include "JobQueue.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace {

// How far past waiting jobs the queue looks for one that may start; beyond it, it waits too.
constexpr size_t kLookAhead = 256;

bool AllDigits(const std::string& text, size_t from)
{
    return std::all_of(text.begin() + static_cast<long>(from), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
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
    std::iota(m_waiting.begin(), m_waiting.end(), 0);
    std::unordered_map<std::string, int> groups;
    m_groupOf.reserve(m_roots.size());
    for (const NameRoot& name : m_roots) {
        const size_t end = name.root.find_last_not_of("0123456789");
        const std::string key = std::to_string(name.folder) + '/' + name.root.substr(0, end == std::string::npos ? 0 : end + 1);
        m_groupOf.push_back(groups.emplace(key, static_cast<int>(groups.size())).first->second);
    }
    m_running.resize(groups.size());
}

bool JobQueue::ClashesWithAny(int job, const std::vector<int>& others) const
{
    return std::any_of(others.begin(), others.end(), [&](int other) {
        return RootsMayClash(m_roots[static_cast<size_t>(job)], m_roots[static_cast<size_t>(other)]);
    });
}

int JobQueue::Start()
{
    // Jobs passed over keep their turn ahead of every later job whose names they may write.
    std::unordered_map<int, std::vector<int>> passed;  // by group
    const size_t end = std::min(m_waiting.size(), kLookAhead);
    for (size_t at = 0; at < end; ++at) {
        const int job = m_waiting[at];
        const int group = m_groupOf[static_cast<size_t>(job)];
        std::vector<int>& running = m_running[static_cast<size_t>(group)];
        if (ClashesWithAny(job, running) || ClashesWithAny(job, passed[group])) {
            passed[group].push_back(job);
            continue;
        }
        running.push_back(job);
        m_waiting.erase(m_waiting.begin() + static_cast<long>(at));
        return job;
    }
    return -1;
}

void JobQueue::Finish(int job)
{
    std::vector<int>& running = m_running[static_cast<size_t>(m_groupOf[static_cast<size_t>(job)])];
    running.erase(std::remove(running.begin(), running.end(), job), running.end());
}

void JobQueue::Return(int job)
{
    Finish(job);
    // No job it may clash with has started since it did, so it keeps its turn.
    m_waiting.push_front(job);
}
