// Finding the files of a folder by a wildcard pattern, as the book tools take their input folders.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// True when the name matches the pattern: '*' any run of characters, '?' exactly one character, any
// other character itself with ASCII letters compared case-insensitively. Characters are UTF-8
// characters, never single bytes of one.
bool MatchFilePattern(std::string_view pattern, std::string_view name);
// The regular files of the folder whose names match the pattern, as full paths (folder + "/" + name),
// sorted by name so that every run visits them in the same order. A missing folder has none.
std::vector<std::string> FindFiles(const std::string& folder, std::string_view pattern);
// The last nCount characters of the text (the whole text when it is shorter), ASCII upper-cased.
std::string LastCharsUpper(std::string_view text, int nCount);
