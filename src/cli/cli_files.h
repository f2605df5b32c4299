// What tavrine-cli checks of the files named on its command line before it starts a long run.
#pragma once
#include <string>

// Empty when path is a regular file that can be read; otherwise why not: missing, not a regular file (a
// FIFO, a device, a folder, a loop of symbolic links), or the system's reason.
std::string InputFileProblem(const std::string& path);

// Empty when a new file can be put at out: its place is free or holds a regular file, its folder takes
// a new file, and it is not the file at input (also not through a link). Otherwise why not. Nothing is
// left behind by the check.
std::string OutputFileProblem(const std::string& out, const std::string& input);
