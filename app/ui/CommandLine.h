// The program's command line besides the files it opens: "--help" and "--version" print their
// text and end the start before any window or display is needed.
#pragma once

#include <string>
#include <vector>

// The text a start with these arguments (without the program name) prints and ends with; empty
// when the arguments are files to open.
std::string InformationText(const std::vector<std::string>& arguments);
