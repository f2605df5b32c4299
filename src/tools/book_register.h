// Registration of opening books from folders of game records beside the program (here: beside a root
// folder that stands for the program's folder). Mode 1 reads book lines written as KIF or KI2 files
// ("BOOKnn_1"), keeping the preferred and bad-move flags they give; mode 2 walks whole even games
// ("BOOK00_2") while the position is still in the opening and counts their wins and losses. Every book
// is written to "Data/Booknn_.dat" under the root; the books the program loads are never overwritten.
// Everything is logged to the shared log.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "opening/book.h"

// What the caller lets the registration do besides logging.
struct CBookRegisterHooks {
    std::function<void()> m_fnRepaint;                          // after each progress line: show the log now
    std::function<void(const std::string&)> m_fnMessageBox;     // the shortage of book space, to be confirmed
};

// What a run did, for the caller to tell success from nothing made.
struct CBookRegisterTally {
    int m_nFilesRegistered = 0;  // files read and merged without failure
    int m_nFilesFailed = 0;
    int m_nFoldersSkipped = 0;   // refused for lack of book space
    int m_nSaved = 0;            // saves of output files (book 00 once per folder)
    int m_nSaveFailed = 0;
    std::vector<std::string> m_SaveErrors;  // why each failed save failed
    std::vector<std::string> m_SkippedFolders;  // the folders refused for lack of book space
    std::vector<std::string> m_SavedFiles;      // the output files saved at least once, in order
};

class CBookRegister {
public:
    enum { MODE_1 = 1, MODE_2 = 2 };
    static constexpr std::uint32_t BYTES_PER_FILE = 5000;  // book space a folder needs per file
    static constexpr int SAVE_EVERY = 1000;                 // files between interim saves

    // strRoot: the folder holding BOOKnn_1, BOOK00_2 and Data/. The book must be initialised.
    CBookRegister(CBook& book, const std::string& strRoot, const CBookRegisterHooks& hooks = {});

    // The book's mode-1 folder, and for book 00 its mode-2 folder after it.
    void RegisterAll();
    // Every matching file of the folder, then the book's output file. 1 when the folder was processed,
    // 0 when the book lacks the space for it (nothing registered, nothing written).
    int RegisterFolder(const std::string& folder, int nMode);
    // Mode 1: one KIF or KI2 book file, read into a temporary book and merged. 1 on success.
    int RegisterKif(const std::string& path);
    // Mode 2: one even-game record (KIF, KI2, CSA), its opening moves added with counts. 1 on success.
    int RegisterGame(const std::string& path);
    // Adds every move of the temporary book that this book lacks, from the start position, with the
    // temporary book's flags and no counts. 1 on success.
    int MergeTree(CBook& temporary);
    // Adds the move at the node of the board's position, counted for the winner (WINNER_...). 1 on success.
    int AddMoveAt(CBoard& board, const CSST& move, int nWinner);
    // Walks the moves of an even game from the start while the position is in the opening, adding each
    // with flag 2 where it is new and counting it for the winner. 1 unless a move cannot be added.
    int Search(const std::vector<CSST>& moves, int nWinner);

    std::string FolderPath(int nMode) const;  // root + "BOOKnn_1" or "BOOK00_2"
    std::string OutputPath() const;           // root + "Data/Booknn_.dat"
    const CBookRegisterTally& Tally() const { return m_Tally; }

private:
    int MergeNode(CBoard& board, CBookNode* pNode);
    int EnterRoot(CBoard& board);
    void LogFolderHead(const std::string& folder, int nCount, int nMode);
    void LogSummary();
    std::string ShortageText(std::size_t nFiles) const;
    void SaveOutput();
    bool ReadBytes(const std::string& path, std::string& bytes);
    bool DecodeText(const std::string& bytes, bool bCsa, std::string& text);

    CBook& m_Book;
    std::string m_strRoot;  // ends with "/"
    CBookRegisterHooks m_Hooks;
    CBookRegisterTally m_Tally;
};

// The registration of the view's command: books 01 to 11 in this order, then book 00. The span holds
// the twelve books by index. The tally of the whole run.
CBookRegisterTally RegisterAllBooks(std::span<CBook, CBook::BOOK_NUM> books, const std::string& strRoot,
                                    const CBookRegisterHooks& hooks = {});
// The twelve books as the program would have them for the root: "Data/Booknn.dat" under the root when it
// reads, else an empty book of the configured size.
void LoadBooksOfRoot(std::span<CBook, CBook::BOOK_NUM> books, const std::string& strRoot);
