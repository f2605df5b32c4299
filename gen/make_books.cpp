// Builds the twelve opening books from our own book lines: the book registration runs on a work root
// holding a copy of the line folders (BOOKnn_1), each book starting empty, and the books it writes
// (Data/Booknn_.dat) become the program's Data/Booknn.dat. A line that does not read or merge fails the
// build, with the registration's log on standard error.
// Usage: make_books SOURCE_ROOT WORK_ROOT OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "search/program_objects.h"
#include "shared/info_window.h"
#include "tools/book_register.h"

namespace fs = std::filesystem;

namespace {

bool PrepareWorkRoot(const fs::path& source, const fs::path& work)
{
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work / "Data", ec);
    if (ec)
        return false;
    fs::copy(source, work, fs::copy_options::recursive, ec);
    return !ec;
}

bool CopyBooks(const fs::path& work, const fs::path& output)
{
    std::error_code ec;
    fs::create_directories(output, ec);
    for (int i = 0; i < CBook::BOOK_NUM; i++) {
        char from[32], to[32];
        std::snprintf(from, sizeof(from), "Book%02d_.dat", i);
        std::snprintf(to, sizeof(to), "Book%02d.dat", i);
        std::string bytes;
        if (!ReadFileBytes((work / "Data" / from).string(), bytes) || !WriteFileAtomically((output / to).string(), bytes)) {
            std::fprintf(stderr, "make_books: cannot write %s\n", (output / to).string().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_books SOURCE_ROOT WORK_ROOT OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path work = argv[2];
    if (!PrepareWorkRoot(argv[1], work)) {
        std::fprintf(stderr, "make_books: cannot copy %s to %s\n", argv[1], argv[2]);
        return 1;
    }
    // The settings' defaults (the size of book 00) and the log in memory; no engine is needed for lines.
    CProgramObjectsOptions options;
    options.strIniPath = (work / "Data" / "Tavrine.ini").string();
    options.nOutputLevel = 1;
    options.bTreeView = options.bEngine = options.bBooks = options.bSearch = false;
    CProgramObjects objects(options);

    static CBook books[CBook::BOOK_NUM];
    LoadBooksOfRoot(books, work.string());
    const CBookRegisterTally tally = RegisterAllBooks(books, work.string());
    if (tally.m_nFilesFailed > 0 || tally.m_nFoldersSkipped > 0 || tally.m_nSaveFailed > 0) {
        std::fprintf(stderr, "%s\nmake_books: %d book files failed\n", g_pInfoWindow->GetText().c_str(),
                     tally.m_nFilesFailed);
        return 1;
    }
    if (!CopyBooks(work, argv[3]))
        return 1;
    std::printf("make_books: %d book files registered\n", tally.m_nFilesRegistered);
    return 0;
}
