// The report's texts.
#include "app/cli/ConvertReport.h"

#include <unistd.h>

#include <cstdio>

#include "app/cli/JsonWriter.h"

namespace {

// Counts the outcomes of a run and words them for the terminal, for scripts and for the summary.
// Each outcome passes through Add, which counts it, writes the JSON object if asked, then the text
// line, and last moves the progress bar. The bar exists only when standard error is a terminal and
// the run is not a dry one; the other methods test the pointer to choose their way of printing.
// Finish comes last, as it takes the bar away and prints the totals.
constexpr const char* kProgram = "cadenzor-cli";

// The names appear both in the text lines and as "result" in the JSON, so a change here reaches
// scripts as well.
const char* ResultName(ConversionResult result)
{
    switch (result) {
    case ConversionResult::Converted:
        return "converted";
    case ConversionResult::Failed:
        return "failed";
    case ConversionResult::Skipped:
        break;
    }
    return "skipped";
}

// A message box's text on one line.
std::string OneLine(std::string text)
{
    // Trailing newlines go first, or they would end up as spaces: "A\nB\n" becomes "A B".
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// Separates with a comma and a space: a.mid and b.mid give "a.mid, b.mid", an empty list gives an
// empty string.
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

// Keeps a reference to options, which must outlive the report.
ConvertReport::ConvertReport(const ConvertOptions& options, size_t total) : m_options(options)
{
    // A dry run's lines go to standard output, which is most likely the same terminal.
    if (isatty(STDERR_FILENO) && !options.dryRun) {
        m_bar = std::make_unique<ProgressBar>(stderr, total);
        m_bar->Update(0, true);
    }
}

// With a bar on the terminal, lines have to go through it; a direct write to standard error would
// land in the middle of the bar.
void ConvertReport::PrintLine(const std::string& line)
{
    if (m_bar)
        m_bar->PrintAbove(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Counted apart from failed files, but AnyFailed looks at both, so a problem alone makes the exit
// status 1.
void ConvertReport::Problem(const std::string& text)
{
    ++m_problems;
    PrintLine(std::string(kProgram) + ": " + text);
}

std::string ConvertReport::Line(const std::string& path, const ConversionOutcome& outcome) const
{
    // A dry run reads "would be converted a.mid: format 1 to 0, writes a.mid".
    const std::string would = m_options.dryRun ? "would be " : "";
    std::string line = would + ResultName(outcome.result) + " " + path;
    switch (outcome.result) {
    case ConversionResult::Converted:
        line += ": format " + std::to_string(outcome.from) + " to " + std::to_string(outcome.to) + ", writes " +
                Joined(outcome.outputs);
        if (!outcome.backup.empty())
            line += ", backup " + outcome.backup;
        break;
    case ConversionResult::Skipped:
        line += ": " +
                (outcome.message.empty() ? "already format " + std::to_string(outcome.to) : OneLine(outcome.message));
        break;
    case ConversionResult::Failed:
        line += ": " + OneLine(outcome.message);
        // What the converters said tells why; indented under the file it concerns.
        for (size_t start = 0; start < outcome.converterOutput.size();) {
            // For "x\ny\n" the pieces are "x" and "y": start then equals the size and the loop
            // ends without an empty last line. Text without a final newline ends at its size, and
            // start passes it by one.
            size_t end = outcome.converterOutput.find('\n', start);
            if (end == std::string::npos)
                end = outcome.converterOutput.size();
            line += "\n    " + outcome.converterOutput.substr(start, end - start);
            start = end + 1;
        }
        break;
    }
    return line;
}

void ConvertReport::Add(const std::string& path, const ConversionOutcome& outcome)
{
    // Counting comes before the printing, because the bar's position below is the sum of the three
    // counters.
    switch (outcome.result) {
    case ConversionResult::Converted:
        ++m_converted;
        break;
    case ConversionResult::Failed:
        ++m_failed;
        break;
    case ConversionResult::Skipped:
        ++m_skipped;
        break;
    }
    if (m_options.json) {
        JsonWriter json;
        json.BeginObject().Member("path", path);
        // A negative format means that the source's format is not known.
        json.Member("from", outcome.from >= 0 ? std::optional<long long>(outcome.from) : std::nullopt);
        json.Key("to").Int(outcome.to).Key("result").String(ResultName(outcome.result));
        json.Key("outputs").BeginArray();
        for (const std::string& output : outcome.outputs)
            json.String(output);
        json.EndArray();
        json.Member("backup", outcome.backup.empty() ? std::nullopt : std::optional<std::string>(outcome.backup));
        json.Member("message",
                    outcome.message.empty() ? std::nullopt : std::optional<std::string>(OneLine(outcome.message)));
        if (m_options.dryRun)
            json.Key("dry_run").Bool(true);
        json.EndObject();
        std::fprintf(stdout, "%s\n", json.Text().c_str());
    }
    // A dry run's lines are what was asked for: on standard output unless it carries the JSON.
    const std::string line = Line(path, outcome);
    // With --json a dry run's text line goes to standard error instead, so standard output holds
    // nothing but objects.
    if (m_options.dryRun && !m_options.json)
        std::fprintf(stdout, "%s\n", line.c_str());
    // On a terminal only the files with a message interrupt the bar.
    else if (!m_bar || outcome.result == ConversionResult::Failed || !outcome.message.empty())
        PrintLine(line);
    if (m_bar)
        m_bar->Update(m_converted + m_failed + m_skipped);
}

void ConvertReport::Finish(bool interrupted, size_t notStarted)
{
    if (m_bar) {
        // The bar is brought up to date and cleared before the summary, which would otherwise
        // share its line.
        m_bar->Update(m_converted + m_failed + m_skipped, true);
        m_bar->Clear();
    }
    // Standard output may be buffered; flushing puts its lines ahead of the summary when both
    // streams go to the same place.
    std::fflush(stdout);
    std::string summary = std::string(kProgram) + ": " + (m_options.dryRun ? "dry run, nothing written: " : "") +
                          std::to_string(m_converted) + " converted, " + std::to_string(m_failed) + " failed, " +
                          std::to_string(m_skipped) + " skipped";
    if (m_problems)
        summary += ", " + std::to_string(m_problems) + (m_problems == 1 ? " other error" : " other errors");
    // notStarted is told only here; without an interrupt the caller reports files left over
    // through Problem. The end then reads like "; interrupted, 4 not started".
    if (interrupted)
        summary += "; interrupted, " + std::to_string(notStarted) + " not started";
    std::fprintf(stderr, "%s\n", summary.c_str());
}
