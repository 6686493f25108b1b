// The worker pool: fork, two pipes per worker, poll for outcomes, a shared page for the stop.
#include "app/cli/WorkerPool.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "app/cli/InterruptWatch.h"
#include "app/cli/OutcomeWire.h"

namespace {

// The file under way and the next one: the next is in the pipe when the worker looks for it.
constexpr int kJobsAhead = 2;

// The reply of a worker that was told to stop before it began the file: an outcome is never empty.
constexpr uint32_t kNotBegun = 0;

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

// bytes after their length, in one write.
bool WriteMessage(int descriptor, const std::string& bytes)
{
    const auto length = static_cast<uint32_t>(bytes.size());
    std::string message(reinterpret_cast<const char*>(&length), sizeof length);
    message += bytes;
    return WriteAll(descriptor, message.data(), message.size());
}

// A worker's job pipe may have lost its reader, the worker having died: the write then fails with
// EPIPE instead of ending the command by SIGPIPE. The signal, blocked meanwhile, is taken if it came.
void WriteToWorker(int jobPipe, const std::string& path)
{
    sigset_t pipeSignal;
    sigset_t before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    if (!WriteMessage(jobPipe, path) && errno == EPIPE) {
        const timespec none = {0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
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
    void* page = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) {
        m_stop = new (page) std::atomic<int>(0);
        m_jobsPerWorker = kJobsAhead;
    }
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
        CloseIfOpen(worker.jobPipe);
    for (Worker& worker : m_workers)
        Reap(worker);
    if (m_stop)
        munmap(m_stop, sizeof(std::atomic<int>));
}

bool WorkerPool::Spawn(Worker& worker)
{
    int jobPipe[2];
    int outcomePipe[2];
    if (pipe(jobPipe) != 0)
        return false;
    if (pipe(outcomePipe) != 0) {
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
        close(outcomePipe[0]);
        RunWorker(jobPipe[0], outcomePipe[1]);
    }
    close(jobPipe[0]);
    close(outcomePipe[1]);
    if (pid < 0) {
        close(jobPipe[1]);
        close(outcomePipe[0]);
        return false;
    }
    worker.pid = pid;
    worker.jobPipe = jobPipe[1];
    worker.outcomePipe = outcomePipe[0];
    worker.jobs.clear();
    return true;
}

void WorkerPool::RunWorker(int jobPipe, int outcomePipe)
{
    m_interrupt.IgnoreInWorker();
    // The other workers' pipes: held open here, they would never see their end.
    for (Worker& other : m_workers) {
        CloseIfOpen(other.jobPipe);
        CloseIfOpen(other.outcomePipe);
    }
    uint32_t length = 0;
    std::string path;
    while (ReadAll(jobPipe, reinterpret_cast<char*>(&length), sizeof length)) {
        path.resize(length);
        if (!ReadAll(jobPipe, path.data(), length))
            break;
        const bool begin = !m_stop || m_stop->load() == 0;
        const std::string reply = begin ? EncodeOutcome(m_work(path)) : std::string();
        if (!WriteMessage(outcomePipe, reply))
            _exit(1);
    }
    // No destructors or exit handlers: they belong to the command.
    _exit(0);
}

void WorkerPool::Start(int job, const std::string& path)
{
    auto least = std::min_element(m_workers.begin(), m_workers.end(),
                                  [](const Worker& a, const Worker& b) { return a.jobs.size() < b.jobs.size(); });
    if (least == m_workers.end())
        return;
    least->jobs.push_back(job);
    ++m_busy;
    // A worker that cannot take it has died; its outcome pipe reports that.
    WriteToWorker(least->jobPipe, path);
}

std::string WorkerPool::Reap(Worker& worker)
{
    CloseIfOpen(worker.jobPipe);
    CloseIfOpen(worker.outcomePipe);
    if (worker.pid < 0)
        return std::string();
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    worker.pid = -1;
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "ended with status " + std::to_string(WEXITSTATUS(status));
}

void WorkerPool::TakeReply(Worker& worker, std::vector<std::pair<int, ConversionOutcome>>& finished,
                           std::vector<int>& notStarted)
{
    const int job = worker.jobs.front();
    worker.jobs.pop_front();
    --m_busy;
    uint32_t size = 0;
    std::string bytes;
    ConversionOutcome outcome;
    bool whole = ReadAll(worker.outcomePipe, reinterpret_cast<char*>(&size), sizeof size);
    if (whole && size == kNotBegun) {
        notStarted.push_back(job);
        return;
    }
    if (whole) {
        bytes.resize(size);
        whole = ReadAll(worker.outcomePipe, bytes.data(), size) && DecodeOutcome(bytes, outcome);
    }
    if (!whole) {
        // The conversion was cut off: whatever the worker wrote last is not to be trusted. The
        // files handed to it after this one were never begun.
        outcome = ConversionOutcome();
        outcome.result = ConversionResult::Failed;
        outcome.message = "the worker converting it " + Reap(worker);
        m_busy -= static_cast<int>(worker.jobs.size());
        notStarted.insert(notStarted.end(), worker.jobs.begin(), worker.jobs.end());
        worker.jobs.clear();
        Spawn(worker);
    }
    finished.emplace_back(job, std::move(outcome));
}

void WorkerPool::Wait(std::vector<std::pair<int, ConversionOutcome>>& finished, std::vector<int>& notStarted)
{
    if (m_stop && InterruptWatch::Requested())
        m_stop->store(1);
    std::vector<pollfd> watched;
    std::vector<Worker*> owners;
    for (Worker& worker : m_workers) {
        if (worker.jobs.empty())
            continue;
        watched.push_back({worker.outcomePipe, POLLIN, 0});
        owners.push_back(&worker);
    }
    if (!InterruptWatch::Requested())
        watched.push_back({m_interrupt.WakeDescriptor(), POLLIN, 0});
    if (watched.empty())
        return;
    if (poll(watched.data(), watched.size(), -1) < 0)
        return;  // a signal: the caller looks at the stop flag and waits again
    for (size_t at = 0; at < owners.size(); ++at)
        if (watched[at].revents != 0)
            TakeReply(*owners[at], finished, notStarted);
    // A worker that could not be replaced is gone for good.
    m_workers.erase(std::remove_if(m_workers.begin(), m_workers.end(), [](const Worker& w) { return w.pid < 0; }),
                    m_workers.end());
    m_interrupt.Drain();
}
