// The string ids and texts of the conversion driver's questions and messages; the desktop front
// end's string table takes them from here.
#pragma once

#include <string>

constexpr int kPrefixPromptString = 57654;
constexpr int kBackupFailedString = 59396;
constexpr int kConversionFailedString = 59397;
constexpr int kWriteProtectedString = 59398;
constexpr int kReplaceSongFileString = 59402;

struct DriverString {
    int id;
    const char* text;  // each %s takes one path
};

constexpr DriverString kDriverStrings[] = {
    {kPrefixPromptString, "Please enter a prefix for new filenames converted from %s:"},
    {kBackupFailedString, "Unable to backup file %s to %s"},
    {kConversionFailedString, "Conversion of file %s failed"},
    {kWriteProtectedString, "Cannot modify file %s because it is write protected"},
    {kReplaceSongFileString, "The file %s already exists.\nDo you want to replace it?"},
};

// The text of id with its %s filled in order by first and second; empty for an unknown id.
std::string FormatDriverString(int id, const std::string& first, const std::string& second = "");
