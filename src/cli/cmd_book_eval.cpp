// tavrine-cli book-eval: the book evaluation on ROOT/Data/Book00.dat, a root that stands for the program's
// folder. Every book move registered from whole games without an evaluation is searched (3 seconds each,
// or a fixed level for quick runs) and the book is written back. A progress line per move on standard
// error; the outcome on standard output.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_number.h"
#include "cli/command.h"
#include "cli/engine_session.h"
#include "search/search_request.h"
#include "tools/book_eval.h"

namespace {

constexpr int kMaxFixedLevel = 40;

int Usage()
{
    std::fprintf(stderr, "book-eval: usage: book-eval ROOT [--level N]\n");
    return 2;
}

int RunBookEval(const std::vector<std::string>& args)
{
    std::string root;
    CBookEvalSettings settings;
    for (std::size_t i = 0; i < args.size(); i++) {
        if (args[i] == "--level") {
            if (i + 1 >= args.size())
                return Usage();
            if (!ReadWholeNumberArg("book-eval", "--level", args[++i], LEVEL_MIN, kMaxFixedLevel, settings.m_nLevel))
                return 2;
        } else if (root.empty()) {
            root = args[i];
        } else {
            return Usage();
        }
    }
    if (root.empty())
        return Usage();
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        std::fprintf(stderr, "book-eval: no such folder: %s\n", root.c_str());
        return 1;
    }
    const std::string path = root + "/Data/Book00.dat";
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "book-eval: no such book: %s\n", path.c_str());
        return 1;
    }

    // The engine as the program builds it, with the root's settings when it has them; its own books are
    // not needed, the searches use none.
    CProgramObjectsOptions options = CCliEngineSession::Options(0);
    const std::string ini = root + "/Data/Tavrine.ini";
    if (std::filesystem::is_regular_file(ini, ec))
        options.strIniPath = ini;
    options.bBooks = false;
    CProgramObjects objects(options);
    CCliEngineSession::PrintDataWarnings(*g_pEngineData);

    CBook book;
    book.Reset(0);
    if (!book.Load(path)) {
        std::fprintf(stderr, "book-eval: the book cannot be read: %s\n%s", path.c_str(),
                     CCliEngineSession::TakeLog().c_str());
        return 1;
    }
    g_pInfoWindow->ClearOutput();

    CSearchDoor door(*g_pSearch, nullptr);
    CDoorToolSearch search(door);
    CToolRun run;
    run.fnProgress = [](int nDone, int nTotal, const std::string& text) {
        std::fprintf(stderr, "[%d/%d] %s\n", nDone, nTotal, text.c_str());
        g_pInfoWindow->ClearOutput();  // the searches' log is not kept
    };
    CBookEval eval(book, search, settings, {}, run);
    const CBookEvalTally& tally = eval.Run();
    std::printf("evaluated %d of %d book moves\n", tally.m_nDone, tally.m_nTargets);
    if (!tally.m_bWholeTree)
        std::fprintf(stderr, "book-eval: the book holds a move that does not convert; the moves after it were left out\n");
    if (tally.m_nDone == 0)
        return 0;
    std::string error;
    if (!book.Save(path, &error)) {
        std::fprintf(stderr, "book-eval: the book was not written (the file is unchanged): %s\n", error.c_str());
        return 1;
    }
    std::printf("saved %s\n", path.c_str());
    return 0;
}

const CliCommandRegistrar kRegistrar({"book-eval",
                                      "ROOT [--level N]  evaluates the book moves of ROOT/Data/Book00.dat registered "
                                      "from games and not yet evaluated (3 s searches, or level N), and saves it. "
                                      "Exit 0: saved, or nothing to evaluate; 1: no such folder or book, the book "
                                      "not read, or not written (the file unchanged); 2: usage",
                                      RunBookEval});

}  // namespace
