// tavrine-cli book-register: the opening-book registration on the folders of a root that stands for the
// program's folder (ROOT/BOOKnn_1, ROOT/BOOK00_2), writing ROOT/Data/Booknn_.dat. The log goes to
// standard output as it is written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_log.h"
#include "cli/command.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "tools/book_register.h"

namespace {

int RunBookRegister(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "book-register: usage: book-register ROOT\n");
        return 2;
    }
    const std::string root = args[0];
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        std::fprintf(stderr, "book-register: no such folder: %s\n", root.c_str());
        return 1;
    }
    // The program as it would start in the root: its settings when it has them (the size of book 00),
    // the engine state for the progress of game positions, the log kept in memory.
    CProgramObjectsOptions options;
    const std::string ini = root + "/Data/Tavrine.ini";
    if (std::filesystem::is_regular_file(ini, ec))
        options.strIniPath = ini;
    options.nOutputLevel = 1;
    options.bTreeView = false;
    options.bBooks = false;
    options.bSearch = false;
    CProgramObjects objects(options);
    for (const std::string& warning : CollectStartupWarnings(g_pSetting, g_pEngineData))
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    g_pInfoWindow->ClearOutput();  // the engine's start-up report is not this command's output

    LoadBooksOfRoot(g_pEngineData->m_Book, root);
    CBookRegisterHooks hooks;
    hooks.m_fnRepaint = PrintLogSoFar;
    hooks.m_fnMessageBox = [](const std::string& text) { std::fprintf(stderr, "book-register: %s", text.c_str()); };
    const CBookRegisterTally tally = RegisterAllBooks(g_pEngineData->m_Book, root, hooks);
    PrintLogSoFar();
    std::printf("registered %d files, %d failed; book files saved %d times\n", tally.m_nFilesRegistered,
                tally.m_nFilesFailed, tally.m_nSaved);
    if (tally.m_nSaveFailed > 0 || tally.m_nFoldersSkipped > 0) {
        for (const std::string& folder : tally.m_SkippedFolders)
            std::fprintf(stderr, "book-register: skipped for lack of book space: %s\n", folder.c_str());
        for (const std::string& error : tally.m_SaveErrors)
            std::fprintf(stderr, "book-register: not saved: %s\n", error.c_str());
        // Exactly which book files this run wrote and which stand as an earlier run left them.
        std::string written, notWritten;
        for (int i = 0; i < CBook::BOOK_NUM; i++) {
            const std::string path = CBookRegister(g_pEngineData->m_Book[i], root).OutputPath();
            const bool bSaved = std::find(tally.m_SavedFiles.begin(), tally.m_SavedFiles.end(), path) !=
                                tally.m_SavedFiles.end();
            std::string& list = bSaved ? written : notWritten;
            list += (list.empty() ? "" : ", ") + path;
        }
        std::fprintf(stderr, "book-register: written: %s\n", written.empty() ? "none" : written.c_str());
        std::fprintf(stderr, "book-register: not written, as an earlier run left them: %s\n",
                     notWritten.empty() ? "none" : notWritten.c_str());
        return 1;
    }
    if (tally.m_nFilesRegistered == 0)
        std::fprintf(stderr, "book-register: nothing was registered from %s; the book files were saved as loaded\n",
                     root.c_str());
    return 0;
}

const CliCommandRegistrar kRegistrar({"book-register",
                                      "ROOT  registers the book lines of ROOT/BOOKnn_1 and the games of ROOT/BOOK00_2, "
                                      "writing ROOT/Data/Booknn_.dat. Exit 0: every folder registered and every "
                                      "book file saved (files that could not be read are named in the log; nothing "
                                      "registered: the books as loaded); 1: no ROOT, or a folder skipped for lack "
                                      "of book space (the message gives the size that would hold it) or a book "
                                      "file not saved: standard error names the book files written and those not "
                                      "written, which stand as they were; 2: usage",
                                      RunBookRegister});

}  // namespace
