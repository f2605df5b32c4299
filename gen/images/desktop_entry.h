// The desktop entry that puts the program in a desktop's application menu.
#pragma once

#include <string>

// The file's text for the program at strProgramPath with its icon at strIconPath (both absolute).
std::string MakeDesktopEntry(const std::string& strProgramPath, const std::string& strIconPath);
