// What one conversion did, for whoever reports it: the window's summary and failure list, the
// command line's report.
#pragma once

#include <string>
#include <vector>

enum class ConversionResult {
    Converted,  // the target format is on disk: the file rewritten, or every song file written
    Skipped,    // nothing was asked of the converters: already in the target format, or declined
    Failed,     // the conversion was refused or went wrong; the user's files are as they were
};

struct ConversionOutcome {
    ConversionResult result = ConversionResult::Skipped;
    int from = -1;                     // the source's format code as probed before the conversion; -1 when not probed
    int to = -1;                       // the target format
    std::vector<std::string> outputs;  // files written: the converted file itself, or the song files
    std::string backup;                // the copy of the original left beside it; empty when none
    int messageId = 0;                 // the string id of the message shown, 0 for none
    std::string message;               // that message's text, or why the entry was skipped or failed
    std::string converterOutput;       // what the converters printed, as a terminal would show it
    bool stopBatch = false;            // the user asked to stop the rest of the command
};
