// Files closed on a thread of their own: the kernel takes a while to drop a long temporary file's
// pages, and the next track's join need not wait for that. A short file, or any file without a
// thread (or the memory to hand it over), is closed at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundCloser {
public:
    BackgroundCloser() = default;
    // Returns once every file handed over is closed.
    ~BackgroundCloser();
    BackgroundCloser(const BackgroundCloser&) = delete;
    BackgroundCloser& operator=(const BackgroundCloser&) = delete;

    // A thread costs about as much to start as dropping this many bytes of a file.
    static constexpr size_t kWorthAThread = 256 * 1024;

    // Closes file, of about size bytes, which is the closer's from here on; what fclose returns is
    // not looked at.
    void Close(FILE* file, size_t size);

private:
    bool HandOver(FILE* file);
    void CloseHandedOver();

    std::mutex m_mutex;
    std::condition_variable m_handedOver;
    std::vector<FILE*> m_files;  // handed over, not closed yet
    bool m_finished = false;
    bool m_noThread = false;  // the thread could not be started: every file is closed at once
    std::thread m_thread;     // started at the first file handed over; it takes no signal
};
