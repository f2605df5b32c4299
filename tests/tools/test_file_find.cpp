// Folder patterns as the book tools use them: Windows wildcards, letters in any case, characters
// never cut into bytes, and a stable order.
#include <gtest/gtest.h>

#include "../platform/temp_dir.h"
#include "tools/file_find.h"

TEST(FileFind, PatternsMatchWholeCharactersInAnyCase)
{
    struct Case {
        const char* szPattern;
        const char* szName;
        bool bMatch;
    } const cases[] = {
        {"*.KI?", "line.KIF", true},
        {"*.KI?", "line.kif", true},
        {"*.KI?", "line.Ki2", true},
        {"*.KI?", "line.KIX", true},
        {"*.KI?", "line.KI", false},
        {"*.KI?", "line.kif.bak", false},
        {"*.KI?", "line.kifu", false},
        {"*.???", "棋譜.csa", true},
        {"*.???", "a.棋譜あ", true},  // three characters of three bytes each
        {"*.???", "a.棋", false},
        {"*.???", "a.cs", false},
        {"*.???", "a.b.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchFilePattern(c.szPattern, c.szName), c.bMatch) << c.szPattern << " " << c.szName;
}

// LastCharsUpper counts characters, not bytes; a name shorter than the count comes back whole,
// "ab" giving "AB".
TEST(FileFind, LastCharactersAreWholeCharacters)
{
    EXPECT_EQ(LastCharsUpper("dir/棋譜.kIf", 3), "KIF");
    EXPECT_EQ(LastCharsUpper("dir/a.棋譜あ", 3), "棋譜あ");
    EXPECT_EQ(LastCharsUpper("ab", 3), "AB");
}

TEST(FileFind, FilesComeSortedAndOnlyRegularFilesMatch)
{
    CTempDir dir;
    for (const char* szName : {"c.kif", "A.KIF", "b.ki2", "notes.txt"})
        dir.Write(szName, "x");
    // A folder named d.kif fits the pattern but must not be listed.
    std::filesystem::create_directory(dir.Path("d.kif"));
    const std::string folder = dir.Path("");
    // root drops the last character of the folder's path, so each expected path is root, one
    // slash, then the name.
    const std::string root = folder.substr(0, folder.size() - 1);
    // notes.txt is left out; the rest come in the order A, b, c.
    EXPECT_EQ(FindFiles(root, "*.KI?"), (std::vector<std::string>{root + "/A.KIF", root + "/b.ki2", root + "/c.kif"}));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(FindFiles(root + "/missing", "*.???").empty());
}
