// Ctrl+C (and a terminal hang-up or a termination request) while files are being converted: the
// signal only sets a flag and wakes a descriptor, so that the command can let the conversions
// under way finish and start no more.
#pragma once

class InterruptWatch {
public:
    // Installs the handlers; the previous ones come back with the destructor.
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    static bool Requested();
    // Readable once a stop has been asked for; Drain empties it.
    int WakeDescriptor() const;
    void Drain() const;

    // In a worker process: the signals are ignored there, so that a conversion under way is never
    // cut off; the worker ends when the command stops sending it files.
    void IgnoreInWorker();
};
