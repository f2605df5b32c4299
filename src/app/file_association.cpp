/*
 * Writes a desktop entry and a MIME package under the user's data folder, runs the cache tools and
 * xdg-mime through a CommandRunner, and undoes the writes if any step fails. Each file is staged
 * in a CStagedFile that first reads what stood at its path, so Restore can write the old bytes
 * back or remove a file that did not exist. The Exec line is built by QuoteExecArgument.
 * RunCommand starts programs with posix_spawnp, found through PATH, without a shell.
 */
#include "app/file_association.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/file_io.h"

extern char** environ;

namespace fs = std::filesystem;

// A relative value is skipped: XDG_DATA_HOME="data" falls through to $HOME/.local/share.
std::string UserDataHome()
{
    const char* pszData = std::getenv("XDG_DATA_HOME");
    if (pszData != nullptr && pszData[0] == '/')
        return pszData;
    const char* pszHome = std::getenv("HOME");
    if (pszHome != nullptr && pszHome[0] == '/')
        return std::string(pszHome) + "/.local/share";
    return {};
}

// Example: a"b\c% becomes "a\\"b\\\\c%%", with the quote getting two backslashes, the backslash
// four and the percent sign doubled.
bool QuoteExecArgument(const std::string& strArg, std::string* pQuoted)
{
    if (!IsValidUtf8(strArg))
        return false;
    std::string strOut = "\"";
    for (const char c : strArg) {
        // Checked per byte after the UTF-8 test; bytes of multibyte characters are 0x80 or more
        // and pass.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
        switch (c) {
        case '"':
        case '`':
        case '$':
            // The quoting rule adds one backslash, the string rule then doubles it.
            strOut += "\\\\";
            strOut += c;
            break;
        case '\\':
            // One backslash becomes two under the quoting rule, then four under the string rule.
            strOut += "\\\\\\\\";
            break;
        case '%':
            // Doubled because a single "%" starts a field code such as the "%f" after the
            // argument.
            strOut += "%%";
            break;
        default:
            strOut += c;
        }
    }
    *pQuoted = strOut + "\"";
    return true;
}

std::string MakeKifDesktopEntry(const std::string& strExePath)
{
    std::string strQuoted;
    if (!QuoteExecArgument(strExePath, &strQuoted))
        return {};
    // Control characters were refused above, so a backslash is the one escape the icon path needs.
    std::string strIcon;
    // For /opt/t/tavrine the icon is /opt/t/Data/tavrine.png.
    for (const char c : (fs::path(strExePath).parent_path() / "Data" / "tavrine.png").string())
        strIcon += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tavrine\n"
           "Comment=Tavrine棋譜ファイル\n"
           "Exec=" + strQuoted + " %f\n"
           "Icon=" + strIcon + "\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=" + std::string(KIF_MIME_TYPE) + ";\n";
}

std::string MakeMimePackage()
{
    // Globs match without regard to case, so "*.kif" also takes "*.KIF".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" + std::string(KIF_MIME_TYPE) + "\">\n"
           "    <comment>Tavrine棋譜ファイル</comment>\n"
           "    <glob pattern=\"*.kif\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// Answers -1 for an empty vector, a failed spawn, a wait error, a child ended by a signal, or exit
// status 127.
int RunCommand(const std::vector<std::string>& args)
{
    if (args.empty())
        return -1;
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The child gets this process's environment and is found through PATH.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int nStatus = 0;
    // A wait interrupted by a signal is retried; any other error gives up.
    while (waitpid(pid, &nStatus, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // posix_spawnp may start the child and let it fail at exec: the shell convention 127 for that.
    if (!WIFEXITED(nStatus))
        return -1;
    return WEXITSTATUS(nStatus) == 127 ? -1 : WEXITSTATUS(nStatus);
}

namespace {

// One file the association writes, with what stood there before so that a failure can put it back.
class CStagedFile {
public:
    // When the file cannot be opened m_old stays empty, and Restore then removes the file instead
    // of rewriting it.
    explicit CStagedFile(std::string strPath) : m_strPath(std::move(strPath))
    {
        std::ifstream in(m_strPath, std::ios::binary);
        if (in)
            m_old = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Write(const std::string& strBytes, std::string* pError)
    {
        std::error_code ec;
        fs::create_directories(fs::path(m_strPath).parent_path(), ec);
        if (ec) {
            *pError = "フォルダを作れません: " + fs::path(m_strPath).parent_path().string();
            return false;
        }
        if (!WriteFileAtomically(m_strPath, strBytes, pError))
            return false;
        // Set only after a successful write, so Restore leaves an unwritten path alone.
        m_bWritten = true;
        return true;
    }

    void Restore()
    {
        if (!m_bWritten)
            return;
        if (m_old) {
            // The result is not checked; a failed restore is not reported.
            WriteFileAtomically(m_strPath, *m_old);
        } else {
            std::error_code ec;
            fs::remove(m_strPath, ec);
        }
        m_bWritten = false;
    }

private:
    std::string m_strPath;
    std::optional<std::string> m_old;
    bool m_bWritten = false;
};

// Refreshes the caches that the desktop reads; a missing program is skipped (the desktop then scans the
// folders itself), a failing one counts.
bool RefreshDatabases(const CommandRunner& run, const std::string& strDataHome, std::string* pError)
{
    const std::vector<std::vector<std::string>> commands = {
        {"update-mime-database", strDataHome + "/mime"},
        {"update-desktop-database", strDataHome + "/applications"},
    };
    for (const auto& args : commands) {
        const int nStatus = run(args);
        // Status 0 and -1 (program not installed) both pass; only a positive exit status fails.
        if (nStatus > 0) {
            *pError = args[0] + " が失敗しました (" + std::to_string(nStatus) + ")";
            return false;
        }
    }
    return true;
}

bool MakeDefault(const CommandRunner& run, std::string* pError)
{
    // Unlike the cache tools, a missing xdg-mime counts as a failure here.
    const int nStatus = run({"xdg-mime", "default", KIF_DESKTOP_FILE, KIF_MIME_TYPE});
    if (nStatus == 0)
        return true;
    *pError = nStatus < 0 ? std::string("xdg-mime がありません")
                          : "xdg-mime が失敗しました (" + std::to_string(nStatus) + ")";
    return false;
}

}  // namespace

int RegisterKifAssociation(const std::string& strExePath, const CAssociationTarget& target, std::string* pError)
{
    std::string strError;
    // Lets every step write its error even when the caller passed null.
    std::string& error = pError != nullptr ? *pError : strError;
    // Refused before anything is written, so a relative or empty folder changes nothing.
    if (target.strDataHome.empty() || target.strDataHome[0] != '/') {
        error = "ユーザーのデータフォルダが分かりません";
        return 0;
    }
    const std::string strEntry = MakeKifDesktopEntry(strExePath);
    if (strEntry.empty()) {
        error = "プログラムのパスを起動行に書けません: " + strExePath;
        return 0;
    }
    // The target's runner when given, otherwise real child processes.
    const CommandRunner run = target.runner ? target.runner : CommandRunner(RunCommand);

    CStagedFile desktop(target.strDataHome + "/applications/" + KIF_DESKTOP_FILE);
    CStagedFile package(target.strDataHome + "/mime/packages/" + KIF_MIME_PACKAGE);
    // The && chain stops at the first failure, so later files stay unwritten and their Restore
    // does nothing.
    if (desktop.Write(strEntry, &error) && package.Write(MakeMimePackage(), &error) &&
        RefreshDatabases(run, target.strDataHome, &error) && MakeDefault(run, &error))
        return 1;

    // Back to the state before the call, caches included.
    package.Restore();
    // Restored in the reverse order of writing.
    desktop.Restore();
    std::string strIgnored;
    // Rebuilds the caches from the restored files; its error is dropped so the first failure's
    // message stays in the error.
    RefreshDatabases(run, target.strDataHome, &strIgnored);
    return 0;
}
