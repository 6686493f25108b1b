// The stop signals through a flag and a self-pipe.
#include "app/cli/InterruptWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

// A signal handler records the stop in a flag and writes one byte to a non-blocking pipe, which
// serves callers that poll as well as callers that wait on a descriptor. This state is file-wide
// because the handler gets no object, so two watches at once would overwrite each other's pipe and
// saved handlers.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t stopRequested = 0;
int wakeRead = -1;
int wakeWrite = -1;
struct sigaction previous[sizeof kStopSignals / sizeof kStopSignals[0]];

void OnStopSignal(int)
{
    stopRequested = 1;
    const char byte = 1;
    // A full pipe already wakes the reader.
    [[maybe_unused]] ssize_t written = write(wakeWrite, &byte, 1);
}

}  // namespace

InterruptWatch::InterruptWatch()
{
    int ends[2];
    // If this fails both ends stay -1: the handler's write then fails harmlessly and the flag
    // still works.
    if (pipe(ends) == 0) {
        wakeRead = ends[0];
        wakeWrite = ends[1];
        for (int end : ends)
            fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (size_t at = 0; at < sizeof kStopSignals / sizeof kStopSignals[0]; ++at)
        sigaction(kStopSignals[at], &action, &previous[at]);
}

InterruptWatch::~InterruptWatch()
{
    // The handlers go back before the pipe is closed, so that a late signal cannot write to a
    // closed descriptor.
    for (size_t at = 0; at < sizeof kStopSignals / sizeof kStopSignals[0]; ++at)
        sigaction(kStopSignals[at], &previous[at], nullptr);
    if (wakeRead >= 0) {
        close(wakeRead);
        close(wakeWrite);
    }
    wakeRead = wakeWrite = -1;
}

bool InterruptWatch::Requested()
{
    return stopRequested != 0;
}

int InterruptWatch::WakeDescriptor() const
{
    return wakeRead;
}

void InterruptWatch::Drain() const
{
    char bytes[64];
    // Ends when the emptied pipe makes the non-blocking read return -1; stopRequested stays set.
    while (wakeRead >= 0 && read(wakeRead, bytes, sizeof bytes) > 0) {
    }
}

void InterruptWatch::IgnoreInWorker()
{
    for (int signal : kStopSignals)
        std::signal(signal, SIG_IGN);
    if (wakeRead >= 0) {
        close(wakeRead);
        close(wakeWrite);
    }
    wakeRead = wakeWrite = -1;
}
