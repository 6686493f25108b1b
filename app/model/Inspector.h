// Inspector: the inspection of one file, by one streaming read.
#pragma once

#include <string>

#include "app/model/Inspection.h"

class PianoRollGrid;

// Reads the file at path once; roll, when given, also receives its notes and tempo changes.
Inspection InspectFile(const std::string& path, PianoRollGrid* roll = nullptr);
