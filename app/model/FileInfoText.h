// FileInfoText: an inspection as readable lines, for the command line and the details pane alike.
#pragma once

#include <string>
#include <vector>

#include "app/model/FileInfo.h"

// "ok", "damaged", "not-midi".
const char* StatusName(FileInfoStatus status);

// "2:05.300"; hours when there are any ("1:02:05.300").
std::string FormatSeconds(double seconds);
// "C4" for 60; "" outside 0 to 127.
std::string NoteName(int note);
// "ticks per quarter note 480" or "SMPTE 25 frames per second, 40 ticks per frame".
std::string DivisionText(const FileInfo& inspection);
// A MIDI text as UTF-8 in double quotes, with quotes, backslashes and control characters escaped
// as in C, so that no byte of a file reaches a terminal as a control sequence.
std::string QuotedText(const std::string& bytes);

// What a conversion of the file would write, in one line; "" for a file that does not read.
std::string ConversionPreview(const FileInfo& inspection);

// Every line of the report, each without its newline; nested lines start with two spaces.
std::vector<std::string> FileInfoLines(const FileInfo& inspection);
