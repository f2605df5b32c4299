// The record-file association on the desktop: a desktop entry that opens a record with the program and a
// shared-mime-info type for record files, both under the user's data folder, then the desktop's caches
// refreshed and the program made the type's default. Asking the person first is the caller's task.
// Qt-free: the outside commands run through a runner that tests can replace.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Runs one command given as an argument vector (never through a shell). Answers the exit status, or -1
// when the program could not be started (not installed).
using CommandRunner = std::function<int(const std::vector<std::string>&)>;

struct CAssociationTarget {
    std::string strDataHome;  // the user's data folder ($XDG_DATA_HOME or ~/.local/share), no trailing "/"
    CommandRunner runner;     // empty: the commands run as child processes
};

// Names the association writes and claims.
inline constexpr const char* KIF_MIME_TYPE = "application/x-tavrine-kif";
inline constexpr const char* KIF_DESKTOP_FILE = "tavrine-kif.desktop";
inline constexpr const char* KIF_MIME_PACKAGE = "tavrine.xml";

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, otherwise $HOME/.local/share;
// empty when neither can be learned.
std::string UserDataHome();

// One argument of an Exec line: always in double quotes, with the characters the desktop-entry rules
// reserve inside quotes escaped, the escapes of a string value applied on top, and "%" doubled.
// Answers false for a text that an Exec line cannot carry (control characters).
bool QuoteExecArgument(const std::string& strArg, std::string* pQuoted);

// The texts of the two files. The entry's icon is the program's picture in its Data folder;
// MakeKifDesktopEntry answers an empty text for a path QuoteExecArgument refuses.
std::string MakeKifDesktopEntry(const std::string& strExePath);
std::string MakeMimePackage();

// Writes both files (each to a temporary file renamed into place), refreshes the desktop's databases
// when their programs exist and makes the desktop entry the type's default with xdg-mime. On any failure
// the files are put back as they were before the call and pError (when given) says what failed.
// Answers 1 when everything succeeded, 0 otherwise.
int RegisterKifAssociation(const std::string& strExePath, const CAssociationTarget& target,
                           std::string* pError = nullptr);

// Runs the command as a child process with its argument vector, waits for it, answers the exit status
// or -1 when it could not be started.
int RunCommand(const std::vector<std::string>& args);
