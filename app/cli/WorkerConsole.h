// A worker's standard streams, kept in one temporary file for the worker's whole life and emptied
// after each file that wrote to it: what the probe and the reader say about a file goes with its
// outcome instead of reaching the terminal without the path it concerns.
#pragma once

#include <cstdio>
#include <string>

class WorkerConsole {
public:
    // From here on both streams go to the file; when none can be made they stay as they are.
    WorkerConsole();
    ~WorkerConsole();
    WorkerConsole(const WorkerConsole&) = delete;
    WorkerConsole& operator=(const WorkerConsole&) = delete;

    void Begin();
    // What was printed since Begin, at most kKeptBytes of it.
    std::string End();

    static constexpr long kKeptBytes = 4 * 1024;

private:
    FILE* m_file = nullptr;
};
