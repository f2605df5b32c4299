// The record-file association: the Exec line's quoting, the two files read back from a temporary data
// folder, the commands run with their argument vectors, and every failure leaving the folder as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "app/file_association.h"

namespace {

namespace fs = std::filesystem;
using Commands = std::vector<std::vector<std::string>>;

// Reads one quoted Exec argument back the way a desktop does: the string escapes of the value first,
// then the quoting rule, then the field-code "%%". Empty when the text is not one quoted argument.
std::string UnquoteExecArgument(const std::string& strQuoted)
{
    // A string value knows the escapes \s \n \t \r and \\; the first four stand for characters a quoted
    // path never holds here, so every backslash must begin a \\ pair.
    std::string strValue;
    // Undoes the string escapes: each backslash must be followed by a second one, and the pair
    // collapses into one backslash, so the five characters a\\\\b become a\\b. A lone backslash at
    // the end, or any other escape, returns empty.
    for (size_t i = 0; i < strQuoted.size(); i++) {
        if (strQuoted[i] == '\\') {
            if (i + 1 >= strQuoted.size() || strQuoted[i + 1] != '\\')
                return {};
            i++;
        }
        strValue += strQuoted[i];
    }
    // A value of two double quotes passes this check but yields an empty argument, which the
    // caller cannot tell apart from a failure.
    if (strValue.size() < 2 || strValue.front() != '"' || strValue.back() != '"')
        return {};
    std::string strArg;
    // The bound i + 1 < size stops before the closing quote, so only the quoted text is read.
    for (size_t i = 1; i + 1 < strValue.size(); i++) {
        const char c = strValue[i];
        // Inside the quotes, these three characters may appear only after a backslash, so a bare
        // one means the text was not a single quoted argument.
        if (c == '"' || c == '`' || c == '$')
            return {};  // must have been escaped
        if (c == '\\') {
            // A backslash may escape only a double quote, a backtick, a dollar sign or another
            // backslash; the escaped character is kept and the backslash is dropped.
            const char next = strValue[++i];
            if (next != '"' && next != '`' && next != '$' && next != '\\')
                return {};
            strArg += next;
        } else if (c == '%') {
            // A percent sign must be doubled, because a single one starts a field code such as %f.
            // So 100%%/ reads back as 100%/.
            if (strValue[++i] != '%')
                return {};
            strArg += '%';
        } else {
            strArg += c;
        }
    }
    return strArg;
}

// The Exec value of a desktop entry, split into its program argument and the rest.
bool SplitExec(const std::string& strEntry, std::string* pProgram, std::string* pRest)
{
    // Looking for the key after a newline matches it only at the start of a line, so a key such as
    // TryExec= cannot match.
    const size_t nStart = strEntry.find("\nExec=");
    if (nStart == std::string::npos)
        return false;
    // The value starts six characters after the match, just past "Exec=". If no newline follows,
    // the count becomes very large and substr takes the rest of the text.
    const std::string strLine = strEntry.substr(nStart + 6, strEntry.find('\n', nStart + 1) - nStart - 6);
    // Splitting at the last space keeps a quoted program path that contains spaces in one piece,
    // with the trailing field code left over. If the line has no space, nSpace + 1 wraps to 0 and
    // both outputs get the whole line.
    const size_t nSpace = strLine.rfind(' ');
    *pProgram = strLine.substr(0, nSpace);
    *pRest = strLine.substr(nSpace + 1);
    return true;
}

bool OnPath(const std::string& strProgram)
{
    const char* pszPath = std::getenv("PATH");
    std::string strDirs = pszPath ? pszPath : "";
    // The <= bound also tries the empty entry after a trailing colon. An unset PATH leaves one
    // empty entry, which tests "/" followed by the name.
    for (size_t nStart = 0; nStart <= strDirs.size();) {
        // find returns npos on the last entry, and min clamps that to the end. For "/bin:/usr/bin"
        // this tries /bin and then /usr/bin, after which nStart is 14, past the size of 13.
        const size_t nEnd = std::min(strDirs.find(':', nStart), strDirs.size());
        if (fs::exists(strDirs.substr(nStart, nEnd - nStart) + "/" + strProgram))
            return true;
        nStart = nEnd + 1;
    }
    return false;
}

// These paths need, in turn: nothing special, a space, non-ASCII text, and every character that
// Exec quoting must escape (apostrophe, double quote, dollar, backtick, backslash and percent).
const char* const PATHS[] = {
    "/usr/games/tavrine",
    "/home/taro/My Games/tavrine",
    "/home/太郎/将棋 ソフト/tavrine",
    "/opt/it's \"quoted\"/$HOME/`id`/back\\slash/100%/tavrine",
};

TEST(FileAssociation, ExecArgumentReadsBackAsThePath)
{
    for (const char* pszPath : PATHS) {
        std::string strQuoted;
        ASSERT_TRUE(QuoteExecArgument(pszPath, &strQuoted)) << pszPath;
        EXPECT_EQ(UnquoteExecArgument(strQuoted), pszPath) << strQuoted;
    }
    // An Exec line cannot carry these.
    for (const char* pszBad : {"/tmp/new\nline", "/tmp/tab\there", "/tmp/\xff\xfe"}) {
        // When quoting is refused, the output string must keep its old value.
        std::string strQuoted = "untouched";
        EXPECT_FALSE(QuoteExecArgument(pszBad, &strQuoted));
        EXPECT_EQ(strQuoted, "untouched");
    }
}

// A data folder under a temporary folder, with the commands caught in place of being run.
class CAssociationRun {
public:
    CAssociationRun()
    {
        // The data home has a space and non-ASCII characters, so the code under test must carry
        // the path through argument vectors intact.
        m_target.strDataHome = m_dir.Path("data home/共有");
        // Each command is recorded in order, not run. The program named by m_strFailing answers 3
        // and every other program answers 0.
        m_target.runner = [this](const std::vector<std::string>& args) {
            m_commands.push_back(args);
            return args[0] == m_strFailing ? 3 : 0;
        };
    }
    std::string DesktopPath() const { return m_target.strDataHome + "/applications/" + KIF_DESKTOP_FILE; }
    std::string PackagePath() const { return m_target.strDataHome + "/mime/packages/" + KIF_MIME_PACKAGE; }
    static std::string Read(const std::string& strPath)
    {
        // A file that cannot be opened reads as an empty string, so the string checks that follow
        // fail instead of the test crashing.
        std::ifstream in(strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    CTempDir m_dir;
    CAssociationTarget m_target;
    Commands m_commands;
    std::string m_strFailing;
};

TEST(FileAssociation, WritesEntryAndTypeThenMakesItTheDefault)
{
    for (const char* pszPath : PATHS) {
        CAssociationRun run;
        std::string strError;
        // 1 means the association was made; the failure test expects 0.
        ASSERT_EQ(RegisterKifAssociation(pszPath, run.m_target, &strError), 1) << strError;

        const std::string strEntry = CAssociationRun::Read(run.DesktopPath());
        std::string strProgram, strRest;
        ASSERT_TRUE(SplitExec(strEntry, &strProgram, &strRest)) << strEntry;
        EXPECT_EQ(UnquoteExecArgument(strProgram), pszPath);
        EXPECT_EQ(strRest, "%f");
        // The Icon value is unescaped by dropping each backslash and keeping the character after
        // it. For /usr/games/tavrine the expected icon path is /usr/games/Data/tavrine.png.
        const size_t nIcon = strEntry.find("\nIcon=") + 6;
        std::string strIcon;
        for (size_t i = nIcon; strEntry[i] != '\n'; i++)
            strIcon += strEntry[i] == '\\' ? strEntry[++i] : strEntry[i];
        EXPECT_EQ(strIcon, (fs::path(pszPath).parent_path() / "Data/tavrine.png").string());
        EXPECT_NE(strEntry.find("\nMimeType=application/x-tavrine-kif;\n"), std::string::npos);

        const std::string strPackage = CAssociationRun::Read(run.PackagePath());
        EXPECT_NE(strPackage.find("<mime-type type=\"application/x-tavrine-kif\">"), std::string::npos);
        EXPECT_NE(strPackage.find("<glob pattern=\"*.kif\"/>"), std::string::npos);

        const std::string& strHome = run.m_target.strDataHome;
        // Order matters: both caches are rebuilt before xdg-mime makes the entry the default.
        const Commands expected = {
            {"update-mime-database", strHome + "/mime"},
            {"update-desktop-database", strHome + "/applications"},
            {"xdg-mime", "default", "tavrine-kif.desktop", "application/x-tavrine-kif"},
        };
        EXPECT_EQ(run.m_commands, expected);
    }
}

TEST(FileAssociation, DesktopEntryPassesTheValidator)
{
    // The validator is a real external tool, so the test is skipped where it is missing rather
    // than failing.
    if (!OnPath("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    for (const char* pszPath : PATHS) {
        CAssociationRun run;
        ASSERT_EQ(RegisterKifAssociation(pszPath, run.m_target), 1);
        // RunCommand really runs the validator here, and exit status 0 means the entry passed.
        EXPECT_EQ(RunCommand({"desktop-file-validate", run.DesktopPath()}), 0) << pszPath;
    }
}

TEST(FileAssociation, FailureLeavesTheFolderAsItWas)
{
    struct CCase {
        const char* pszName;
        const char* pszPath;
        const char* pszFailing;  // the command that answers an error
        bool bBlockFolder;       // a plain file where the applications folder belongs
        bool bEarlierEntry;      // an entry of an earlier association is there before
    };
    // The cases cover each failure point: the default-setting step, a cache rebuild, restoring an
    // entry that was already there, a folder that cannot be created, and a path that no Exec line
    // can carry.
    const CCase cases[] = {
        {"xdg-mime fails", "/usr/games/tavrine", "xdg-mime", false, false},
        {"cache update fails", "/usr/games/tavrine", "update-desktop-database", false, false},
        {"earlier entry restored", "/usr/games/tavrine", "xdg-mime", false, true},
        {"folder cannot be made", "/usr/games/tavrine", "", true, false},
        {"path not writable in Exec", "/usr/games/new\nline/tavrine", "", false, false},
    };
    for (const CCase& c : cases) {
        CAssociationRun run;
        run.m_strFailing = c.pszFailing;
        fs::create_directories(run.m_target.strDataHome);
        if (c.bBlockFolder)
            std::ofstream(run.m_target.strDataHome + "/applications") << "not a folder";
        const std::string strEarlier = "[Desktop Entry]\nType=Application\nName=Earlier\nExec=earlier %f\n";
        if (c.bEarlierEntry) {
            fs::create_directories(run.m_target.strDataHome + "/applications");
            std::ofstream(run.DesktopPath(), std::ios::binary) << strEarlier;
        }

        std::string strError;
        EXPECT_EQ(RegisterKifAssociation(c.pszPath, run.m_target, &strError), 0) << c.pszName;
        EXPECT_FALSE(strError.empty()) << c.pszName;
        // Whatever failed, the MIME package must not be left behind.
        EXPECT_FALSE(fs::exists(run.PackagePath())) << c.pszName;
        if (c.bEarlierEntry) {
            EXPECT_EQ(CAssociationRun::Read(run.DesktopPath()), strEarlier) << c.pszName;
        } else if (!c.bBlockFolder) {
            EXPECT_FALSE(fs::exists(run.DesktopPath())) << c.pszName;
        }
        // Nothing made the program the default.
        for (const auto& args : run.m_commands)
            EXPECT_TRUE(args[0] != "xdg-mime" || std::string(c.pszFailing) == "xdg-mime") << c.pszName;
    }
}

TEST(FileAssociation, DataHomeFromTheEnvironment)
{
    struct CCase {
        const char* pszXdg;  // nullptr: unset
        const char* pszHome;
        const char* pszExpected;
    };
    const CCase cases[] = {
        {"/srv/data", "/home/taro", "/srv/data"},
        {nullptr, "/home/taro", "/home/taro/.local/share"},
        {"relative/data", "/home/taro", "/home/taro/.local/share"},  // only an absolute path counts
        {"", "/home/taro", "/home/taro/.local/share"},
        {nullptr, "not/absolute", ""},
    };
    const char* pszOldXdg = std::getenv("XDG_DATA_HOME");
    const char* pszOldHome = std::getenv("HOME");
    // The values are copied because the setenv calls below may invalidate the pointers that getenv
    // returned.
    const std::string strOldXdg = pszOldXdg ? pszOldXdg : "";
    const std::string strOldHome = pszOldHome ? pszOldHome : "";
    for (const CCase& c : cases) {
        if (c.pszXdg)
            setenv("XDG_DATA_HOME", c.pszXdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.pszHome, 1);
        EXPECT_EQ(UserDataHome(), c.pszExpected) << (c.pszXdg ? c.pszXdg : "(unset)");
    }
    // Each variable is restored to its old value, or unset again if it was unset before.
    pszOldXdg ? setenv("XDG_DATA_HOME", strOldXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    pszOldHome ? setenv("HOME", strOldHome.c_str(), 1) : unsetenv("HOME");
}

TEST(FileAssociation, RunCommandPassesArgumentsWithoutAShell)
{
    CTempDir dir;
    // Through a shell this name would become two commands and create a file named injected in the
    // working directory.
    const std::string strOdd = dir.Path("a b; touch injected");
    EXPECT_EQ(RunCommand({"touch", strOdd}), 0);
    EXPECT_TRUE(fs::exists(strOdd));
    EXPECT_FALSE(fs::exists("injected"));
    // Exit status 1 comes back as is, while a program that cannot be started and an empty vector
    // both give -1.
    EXPECT_EQ(RunCommand({"false"}), 1);
    EXPECT_EQ(RunCommand({"tavrine-no-such-program"}), -1);
    EXPECT_EQ(RunCommand({}), -1);
}

}  // namespace
