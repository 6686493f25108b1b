// ReadFileInfo: the inspection of one file, by one streaming read.
#pragma once

#include <string>

#include "app/model/FileInfo.h"

class PianoRollGrid;

// Reads the file at path once; roll, when given, also receives its notes and tempo changes.
FileInfo ReadFileInfo(const std::string& path, PianoRollGrid* roll = nullptr);
