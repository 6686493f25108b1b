// File-name helpers shared by songsplt and the conversion driver.
#pragma once

#include <string>

// True when path can be opened for reading.
bool FileExists(const std::string& path);

// A path that names no file yet, "new%05d<extension>" in the current directory, or in the temporary
// directory when the current one cannot be written. The extension includes its dot; empty means
// ".mid". A process-wide counter makes every name of one run unique.
std::string MakeNewFileName(const std::string& extension = "");
