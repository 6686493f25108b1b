// File-name helpers shared by songsplt and the conversion driver.
#pragma once

#include <string>

// Song number (from 1) under prefix: prefix + number + ".mid", as songsplt names its outputs.
std::string SongFileName(const std::string& prefix, int number);

// True when path can be opened for reading.
bool FileExists(const std::string& path);

// Creates path as an empty file unless some file has that name (O_CREAT | O_EXCL); true when this
// call created it, and so holds the name.
bool ClaimFileName(const std::string& path);

// A fresh name "new%05d<extension>" in the current directory, or in the temporary directory when
// the current one cannot be written, claimed for the caller: the file is created empty with
// O_CREAT | O_EXCL, so no other process and no other call gets the name while it exists. The caller
// owns it and removes it when done. The extension includes its dot; empty means ".mid". Empty when
// no name could be claimed in either directory.
std::string MakeNewFileName(const std::string& extension = "");
