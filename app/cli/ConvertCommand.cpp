// The convert command: options, the sources, the worker pool fed by the job queue, the report.
#include "app/cli/ConvertCommand.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "app/cli/CliExit.h"
#include "app/cli/CliPrompts.h"
#include "app/cli/ConvertOptions.h"
#include "app/cli/ConvertReport.h"
#include "app/cli/ConvertSources.h"
#include "app/cli/InterruptWatch.h"
#include "app/cli/JobQueue.h"
#include "app/cli/WorkerConsole.h"
#include "app/cli/WorkerPool.h"
#include "app/cli/WriteNames.h"
#include "app/model/ConsoleCapture.h"
#include "app/model/ConversionDriver.h"
#include "app/model/FormatProbe.h"
#include "app/model/MidiFileList.h"
#include "converters/ConverterEntries.h"

namespace {

constexpr int kExitFailed = 1;         // a file failed, or a folder could not be read
constexpr int kExitInterrupted = 130;  // the shell's status for a program ended by Ctrl+C

// One file through the driver as the window would convert it: a list of its own, the entry probed
// when it is added, then converted (or planned).
ConversionOutcome ConvertListed(const ConvertOptions& options, const std::string& path)
{
    const ListOptions listOptions;
    MidiFileList list(listOptions);
    CliPrompts prompts(options.prefix, options.replace);
    ConversionDriver driver(list, prompts);
    if (!list.AddPath(path)) {
        ConversionOutcome outcome;
        outcome.result = ConversionResult::Failed;
        outcome.to = options.target;
        outcome.message = path + " is not a MIDI file";
        return outcome;
    }
    return options.dryRun ? driver.PlanEntry(0, options.target) : driver.ConvertEntry(0, options.target);
}

// In a worker: the conversion, and when it failed without a word from the converters, what the
// probe and the reader said.
ConversionOutcome ConvertOne(const ConvertOptions& options, const std::string& path)
{
    static WorkerConsole console;
    console.Begin();
    ConversionOutcome outcome = ConvertListed(options, path);
    std::string said = console.End();
    if (outcome.result == ConversionResult::Failed && outcome.converterOutput.empty())
        outcome.converterOutput = std::move(said);
    return outcome;
}

ConversionOutcome Refused(const ConvertSource& source, int target)
{
    ConversionOutcome outcome;
    outcome.result = ConversionResult::Failed;
    outcome.to = target;
    outcome.message = source.path + " is " + source.problem;
    return outcome;
}

}  // namespace

int RunConvertCommand(int argc, const char* const* argv)
{
    ConvertOptions options;
    std::string error;
    switch (ParseConvertOptions(argc, argv, options, error)) {
    case ParseResult::Help:
        std::fputs(ConvertUsage(), stdout);
        return kExitDone;
    case ParseResult::UsageError:
        std::fprintf(stderr, "cadenzor-cli convert: %s\n%s", error.c_str(), ConvertUsage());
        return kExitUsage;
    case ParseResult::Run:
        break;
    }

    const std::string pathError = CheckNamedPaths(options.paths, options.recursive);
    if (!pathError.empty()) {
        std::fprintf(stderr, "cadenzor-cli convert: %s\n%s", pathError.c_str(), ConvertUsage());
        return kExitUsage;
    }

    InterruptWatch interrupt;
    const auto work = [&](const std::string& path) { return ConvertOne(options, path); };
    int workers = options.jobs;
    if (!options.recursive)
        workers = std::min(workers, static_cast<int>(options.paths.size()));
    // The workers convert side by side: each conversion takes its share of the cores.
    SetConverterCores(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) / std::max(workers, 1));
    WorkerPool pool(workers, work, interrupt);
    if (pool.Size() == 0) {
        std::perror("cadenzor-cli convert: cannot start a worker process");
        return kExitFailed;
    }

    SourceScan scan;
    {
        // The probe's words on files that are no MIDI files are of no use here.
        ConsoleCapture quiet;
        scan = FindSources(options.paths, [] { return InterruptWatch::Requested(); });
    }
    const std::vector<ConvertSource>& sources = scan.sources;
    ConvertReport report(options, sources.size());
    for (const std::string& problem : scan.problems)
        report.Problem(problem);
    JobQueue queue(NameRootsOf(sources, options.prefix));
    std::vector<std::pair<int, ConversionOutcome>> finished;
    std::vector<int> notStarted;
    while (!InterruptWatch::Requested() || pool.Busy() > 0) {
        while (!InterruptWatch::Requested() && pool.HasRoom()) {
            const int job = queue.Start();
            if (job < 0)
                break;
            const ConvertSource& source = sources[static_cast<size_t>(job)];
            if (source.problem.empty()) {
                pool.Start(job, source.path);
                continue;
            }
            // Named files that are no MIDI files are told about in their turn.
            report.Add(source.path, Refused(source, options.target));
            queue.Finish(job);
        }
        if (pool.Busy() == 0 && (queue.Waiting() == 0 || pool.Size() == 0))
            break;
        finished.clear();
        notStarted.clear();
        pool.Wait(finished, notStarted);
        for (const int job : notStarted)
            queue.Return(job);
        for (auto& [job, outcome] : finished) {
            queue.Finish(job);
            if (outcome.to < 0) {  // the worker died before it could tell
                outcome.from = sources[static_cast<size_t>(job)].format;
                outcome.to = options.target;
            }
            report.Add(sources[static_cast<size_t>(job)].path, outcome);
        }
    }
    const bool interrupted = InterruptWatch::Requested();
    if (!interrupted && queue.Waiting() > 0)
        report.Problem(std::to_string(queue.Waiting()) + " files not converted: no worker process is left");
    report.Finish(interrupted, queue.Waiting());
    if (interrupted)
        return kExitInterrupted;
    return report.AnyFailed() || queue.Waiting() > 0 ? kExitFailed : kExitDone;
}
