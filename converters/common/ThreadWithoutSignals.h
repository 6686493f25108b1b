// ThreadWithoutSignals: how a converter starts its helper threads (the write-behind, the syncs
// behind, chansplt's closes).
#pragma once

#include <csignal>
#include <exception>
#include <thread>
#include <utility>

// A thread for body that takes no signal, so that a handler that removes the temporaries runs where
// it always ran; an empty one (not joinable) when none can be started.
template <typename Body> std::thread ThreadWithoutSignals(Body body)
{
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread thread;
    try {
        thread = std::thread(std::move(body));
    } catch (const std::exception&) {
        // No thread, or no memory for one: the caller does the work itself.
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread;
}
