// What a "convert" run tells: a line per file on standard error (or a progress bar on a terminal,
// with the files that have something to say above it), one JSON object per file on standard
// output with --json, and the summary as the last line on standard error.
#pragma once

#include <memory>
#include <string>

#include "app/cli/ConvertOptions.h"
#include "app/cli/ProgressBar.h"
#include "app/model/ConversionOutcome.h"

class ConvertReport {
public:
    ConvertReport(const ConvertOptions& options, size_t total);

    // A problem that concerns no single file's conversion (a folder that cannot be read).
    void Problem(const std::string& text);
    void Add(const std::string& path, const ConversionOutcome& outcome);
    // The summary; interrupted: how many files were never started.
    void Finish(bool interrupted, size_t notStarted);

    bool AnyFailed() const { return m_failed > 0 || m_problems > 0; }

private:
    void PrintLine(const std::string& line);
    std::string Line(const std::string& path, const ConversionOutcome& outcome) const;

    const ConvertOptions& m_options;
    std::unique_ptr<ProgressBar> m_bar;  // on a terminal only
    size_t m_converted = 0;
    size_t m_failed = 0;
    size_t m_skipped = 0;
    size_t m_problems = 0;
};
