// FileInfoJson: an inspection as one JSON object on one line (the fields of the manual page).
#pragma once

#include <string>

#include "app/model/FileInfo.h"

// path: as given on the command line.
std::string FileInfoJson(const std::string& path, const FileInfo& inspection);
