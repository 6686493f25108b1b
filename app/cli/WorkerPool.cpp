// The worker pool: fork, two pipes per worker, poll for outcomes.
#include "WorkerPool.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "InterruptWatch.h"
#include "OutcomeWire.h"

namespace {

bool WriteAll(int descriptor, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// False at the end of the pipe or on an error before size bytes came.
bool ReadAll(int descriptor, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = read(descriptor, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void CloseIfOpen(int& descriptor)
{
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
}

}  // namespace

WorkerPool::WorkerPool(int size, Work work, InterruptWatch& interrupt) : m_work(std::move(work)), m_interrupt(interrupt)
{
    m_workers.reserve(static_cast<size_t>(size));
    for (int count = 0; count < size; ++count) {
        Worker worker;
        if (!Spawn(worker))
            break;
        m_workers.push_back(worker);
    }
}

WorkerPool::~WorkerPool()
{
    for (Worker& worker : m_workers)
        CloseIfOpen(worker.jobs);
    for (Worker& worker : m_workers)
        Reap(worker);
}

bool WorkerPool::Spawn(Worker& worker)
{
    int jobPipe[2];
    int resultPipe[2];
    if (pipe(jobPipe) != 0)
        return false;
    if (pipe(resultPipe) != 0) {
        close(jobPipe[0]);
        close(jobPipe[1]);
        return false;
    }
    // Whatever is buffered would otherwise be written again by the worker.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(jobPipe[1]);
        close(resultPipe[0]);
        RunWorker(jobPipe[0], resultPipe[1]);
    }
    close(jobPipe[0]);
    close(resultPipe[1]);
    if (pid < 0) {
        close(jobPipe[1]);
        close(resultPipe[0]);
        return false;
    }
    worker.pid = pid;
    worker.jobs = jobPipe[1];
    worker.results = resultPipe[0];
    worker.job = -1;
    return true;
}

void WorkerPool::RunWorker(int jobs, int results)
{
    m_interrupt.IgnoreInWorker();
    // The other workers' pipes: held open here, they would never see their end.
    for (Worker& other : m_workers) {
        CloseIfOpen(other.jobs);
        CloseIfOpen(other.results);
    }
    uint32_t length = 0;
    std::string path;
    while (ReadAll(jobs, reinterpret_cast<char*>(&length), sizeof length)) {
        path.resize(length);
        if (!ReadAll(jobs, path.data(), length))
            break;
        const std::string outcome = EncodeOutcome(m_work(path));
        const auto size = static_cast<uint32_t>(outcome.size());
        if (!WriteAll(results, reinterpret_cast<const char*>(&size), sizeof size) ||
            !WriteAll(results, outcome.data(), outcome.size()))
            _exit(1);
    }
    // No destructors or exit handlers: they belong to the command.
    _exit(0);
}

void WorkerPool::Start(int job, const std::string& path)
{
    for (Worker& worker : m_workers) {
        if (worker.job >= 0)
            continue;
        worker.job = job;
        ++m_busy;
        // A worker that cannot take it has died; its outcome pipe reports that.
        std::string message(sizeof(uint32_t), '\0');
        const auto length = static_cast<uint32_t>(path.size());
        message.replace(0, sizeof length, reinterpret_cast<const char*>(&length), sizeof length);
        message += path;
        WriteAll(worker.jobs, message.data(), message.size());
        return;
    }
}

std::string WorkerPool::Reap(Worker& worker)
{
    CloseIfOpen(worker.jobs);
    CloseIfOpen(worker.results);
    if (worker.pid < 0)
        return std::string();
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    worker.pid = -1;
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "ended with status " + std::to_string(WEXITSTATUS(status));
}

void WorkerPool::Wait(std::vector<std::pair<int, ConversionOutcome>>& finished)
{
    std::vector<pollfd> watched;
    std::vector<Worker*> owners;
    for (Worker& worker : m_workers) {
        if (worker.job < 0)
            continue;
        watched.push_back({worker.results, POLLIN, 0});
        owners.push_back(&worker);
    }
    if (!InterruptWatch::Requested())
        watched.push_back({m_interrupt.WakeDescriptor(), POLLIN, 0});
    if (watched.empty())
        return;
    if (poll(watched.data(), watched.size(), -1) < 0)
        return;  // a signal: the caller looks at the stop flag and waits again
    for (size_t at = 0; at < owners.size(); ++at) {
        if (watched[at].revents == 0)
            continue;
        Worker& worker = *owners[at];
        const int job = worker.job;
        worker.job = -1;
        --m_busy;
        uint32_t size = 0;
        std::string bytes;
        ConversionOutcome outcome;
        bool whole = ReadAll(worker.results, reinterpret_cast<char*>(&size), sizeof size);
        if (whole) {
            bytes.resize(size);
            whole = ReadAll(worker.results, bytes.data(), size) && DecodeOutcome(bytes, outcome);
        }
        if (!whole) {
            // The conversion was cut off: whatever the worker wrote last is not to be trusted.
            outcome = ConversionOutcome();
            outcome.result = ConversionResult::Failed;
            outcome.message = "the worker converting it " + Reap(worker);
            Spawn(worker);
        }
        finished.emplace_back(job, std::move(outcome));
    }
    // A worker that could not be replaced is gone for good.
    m_workers.erase(std::remove_if(m_workers.begin(), m_workers.end(), [](const Worker& w) { return w.pid < 0; }),
                    m_workers.end());
    m_interrupt.Drain();
}
