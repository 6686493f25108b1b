// A private current folder for each worker process. The driver makes its temporary files (the
// format 0 step from 1 to 2, the songs on the way from 2 to 1) in the current folder under names
// from a counter that every forked worker inherits at the same value; in folders of their own,
// two workers can never pick the same name. Sources are then handed over by absolute path, and
// what the outcome says is put back in the spelling the user gave.
#pragma once

#include <string>

#include "ConversionOutcome.h"

class WorkerFolders {
public:
    // A fresh folder under the system's temporary folder; the user's current folder is noted.
    WorkerFolders();
    // Removes the workers' folders and its own, each only if empty: anything left there is named
    // by an outcome (a backup made where no name beside its file was free).
    ~WorkerFolders();
    WorkerFolders(const WorkerFolders&) = delete;
    WorkerFolders& operator=(const WorkerFolders&) = delete;

    // False when no folder could be made: then only one worker may run.
    bool Made() const { return !m_base.empty(); }
    // In a worker, once: makes its own folder the current one. False when it cannot.
    bool EnterOwn();
    // path as the worker is given it: absolute.
    std::string Absolute(const std::string& path) const;
    // The outcome's paths in the user's spelling again, when the source was named relative to the
    // current folder.
    void Respell(const std::string& named, ConversionOutcome& outcome) const;

private:
    std::string m_base;     // empty when it could not be made: the workers stay where they are
    std::string m_current;  // the user's current folder, with a trailing separator
};
