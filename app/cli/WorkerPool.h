// Worker processes that convert one file at a time each. The converters keep their run state in
// process-wide variables, so conversions run side by side only in separate processes. The command
// hands each worker a path over a pipe and reads the outcome back over another. Started before the
// command has found its files, the workers share none of that memory. Each worker is handed its next
// file before it has finished the one under way, so that it never waits for the command.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/ConversionOutcome.h"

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
    // Jobs handed out whose outcome has not come back.
    int Busy() const { return m_busy; }
    bool HasRoom() const { return m_busy < Size() * m_jobsPerWorker; }
    // Hands the job's path to the worker with the fewest jobs.
    void Start(int job, const std::string& path);
    // Waits until an outcome arrives or a stop is asked for, and adds every outcome that has
    // arrived. A worker that dies gives a failed outcome for its file and is replaced. Once a stop
    // has been asked for, the workers start no more files: those handed out but not begun come
    // back in notStarted, as do those of a worker that died.
    void Wait(std::vector<std::pair<int, ConversionOutcome>>& finished, std::vector<int>& notStarted);

private:
    struct Worker {
        pid_t pid = -1;
        int jobPipe = -1;      // the command's end of the pipe of paths
        int outcomePipe = -1;  // the command's end of the pipe of outcomes
        std::deque<int> jobs;  // handed to it, oldest (the one under way) first
    };

    bool Spawn(Worker& worker);
    [[noreturn]] void RunWorker(int jobPipe, int outcomePipe);
    // Reads the worker's next reply: an outcome, or word that it did not begin its oldest job.
    void TakeReply(Worker& worker, std::vector<std::pair<int, ConversionOutcome>>& finished,
                   std::vector<int>& notStarted);
    // Ends the worker (its pipes closed, the process waited for); the reason, for a message.
    std::string Reap(Worker& worker);

    Work m_work;
    InterruptWatch& m_interrupt;
    // Shared with the workers: set once a stop was asked for, so they begin no more files. Without
    // it a worker is handed one file at a time.
    std::atomic<int>* m_stop = nullptr;
    int m_jobsPerWorker = 1;
    std::vector<Worker> m_workers;
    int m_busy = 0;
};
