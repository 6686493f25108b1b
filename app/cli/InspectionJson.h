// InspectionJson: an inspection as one JSON object on one line (the fields of the manual page).
#pragma once

#include <string>

#include "app/model/Inspection.h"

// path: as given on the command line.
std::string InspectionJson(const std::string& path, const Inspection& inspection);
