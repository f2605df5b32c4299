/*
 * Matches file names against '*' and '?' patterns and lists a folder's matching files in a fixed
 * order. SplitChars cuts text into UTF-8 characters for both the matcher and LastCharsUpper, so a
 * multi-byte character counts as one character. Case folding touches ASCII letters only.
 */
#include "tools/file_find.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/textwidth.h"

namespace {

// The text cut into its characters (a stray byte is a character of its own).
std::vector<std::string_view> SplitChars(std::string_view text)
{
    std::vector<std::string_view> chars;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = Utf8CharLength(text, pos);
        chars.push_back(text.substr(pos, n));
        pos += n;
    }
    return chars;
}

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameChar(std::string_view a, std::string_view b)
{
    // A character matches only one with the same byte count, and only the ASCII letters among its
    // bytes are folded.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperAscii(x) == UpperAscii(y);
           });
}

}  // namespace

bool MatchFilePattern(std::string_view pattern, std::string_view name)
{
    const std::vector<std::string_view> p = SplitChars(pattern);
    const std::vector<std::string_view> s = SplitChars(name);
    // Greedy matching with one back-tracking point, the last '*' seen.
    std::size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
    while (j < s.size()) {
        // A '*' records its pattern index and the name position, and at first matches nothing.
        if (i < p.size() && p[i] == "*") {
            star = i++;
            mark = j;
        } else if (i < p.size() && (p[i] == "?" || SameChar(p[i], s[j]))) {
            i++;
            j++;
        } else if (star != std::string_view::npos) {
            i = star + 1;
            j = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest of the name.
    while (i < p.size() && p[i] == "*")
        i++;
    return i == p.size();
}

std::vector<std::string> FindFiles(const std::string& folder, std::string_view pattern)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms do not throw. A missing folder sets ec so the loop never runs, and an
    // error while advancing ends it with the names found so far.
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // An entry whose type cannot be read counts as not regular and is skipped.
        std::error_code ecType;
        if (!it->is_regular_file(ecType))
            continue;
        const std::string name = it->path().filename().string();
        if (MatchFilePattern(pattern, name))
            names.push_back(name);
    }
    // Names are sorted by their bytes, before the folder is prefixed.
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names)
        paths.push_back(folder + "/" + name);
    return paths;
}

std::string LastCharsUpper(std::string_view text, int nCount)
{
    const std::vector<std::string_view> chars = SplitChars(text);
    // Example: "a.kif" has 5 characters; with nCount 3 the output starts at character 2, giving
    // "KIF".
    const std::size_t nFirst = chars.size() > static_cast<std::size_t>(nCount) ? chars.size() - nCount : 0;
    std::string out;
    for (std::size_t k = nFirst; k < chars.size(); k++)
        for (char c : chars[k])
            out.push_back(UpperAscii(c));
    return out;
}
