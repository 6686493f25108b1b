// Failure reasons and batch summaries.
#include "app/model/OutcomeReport.h"

// Words a failed outcome for its reader and tallies a batch's results, which Summary lists in a
// fixed order with zero counts included.
std::string FailureReason(const ConversionOutcome& outcome)
{
    if (outcome.result != ConversionResult::Failed)
        return std::string();
    std::string reason = outcome.message;
    if (!outcome.converterOutput.empty())
        reason += "\n" + outcome.converterOutput;
    // Trims only the end, however many newlines there are: message "a" with output "b\n\n" gives
    // "a\nb".
    while (!reason.empty() && reason.back() == '\n')
        reason.pop_back();
    return reason;
}

void OutcomeCounts::Add(const ConversionOutcome& outcome)
{
    switch (outcome.result) {
    case ConversionResult::Converted:
        ++converted;
        break;
    case ConversionResult::Failed:
        ++failed;
        break;
    case ConversionResult::Skipped:
        ++skipped;
        break;
    }
}

std::string OutcomeCounts::Summary() const
{
    return std::to_string(converted) + " converted, " + std::to_string(failed) + " failed, " + std::to_string(skipped) +
           " skipped";
}
