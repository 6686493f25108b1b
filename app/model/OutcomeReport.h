// The words of a conversion's outcome for its reader: why it failed, and a batch's summary.
#pragma once

#include <string>

#include "app/model/ConversionOutcome.h"

// The message (with the system's words after it) and what the converters printed, one per line; empty for an
// outcome that did not fail.
std::string FailureReason(const ConversionOutcome& outcome);

// The count of each result of a batch.
struct OutcomeCounts {
    int converted = 0;
    int failed = 0;
    int skipped = 0;

    void Add(const ConversionOutcome& outcome);
    // "12 converted, 1 failed, 2 skipped"
    std::string Summary() const;
};
