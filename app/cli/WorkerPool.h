// Worker processes that convert one file at a time each. The converters keep their run state in
// process-wide variables, so conversions run side by side only in separate processes. The command
// hands each worker a path over a pipe and reads the outcome back over another. Started before the
// command has found its files, the workers share none of that memory.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ConversionOutcome.h"

class InterruptWatch;

class WorkerPool {
public:
    using Work = std::function<ConversionOutcome(const std::string& path)>;  // runs in a worker

    // Starts up to size workers; Size() tells how many could be started.
    WorkerPool(int size, Work work, InterruptWatch& interrupt);
    // Closes every worker's job pipe: each finishes its file and ends; then waits for them.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Size() const { return static_cast<int>(m_workers.size()); }
    int Busy() const { return m_busy; }
    bool HasIdle() const { return m_busy < Size(); }
    // Hands the job's path to an idle worker.
    void Start(int job, const std::string& path);
    // Waits until an outcome arrives or a stop is asked for, and adds every outcome that has
    // arrived. A worker that dies gives a failed outcome for its file and is replaced.
    void Wait(std::vector<std::pair<int, ConversionOutcome>>& finished);

private:
    struct Worker {
        pid_t pid = -1;
        int jobs = -1;     // the command's end of the job pipe
        int results = -1;  // the command's end of the outcome pipe
        int job = -1;      // the job under way, -1 when idle
    };

    bool Spawn(Worker& worker);
    [[noreturn]] void RunWorker(int jobs, int results);
    // Ends the worker (its pipes closed, the process waited for); the reason, for a message.
    std::string Reap(Worker& worker);

    Work m_work;
    InterruptWatch& m_interrupt;
    std::vector<Worker> m_workers;
    int m_busy = 0;
};
