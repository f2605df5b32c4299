/*
 * Registers folders of game records into one opening book. RegisterAll picks the book's mode-1
 * folder, and for the even book the mode-2 folder as well. RegisterFolder checks the book's free
 * arena space against the file count before it reads any file. It then hands each file to
 * RegisterKif, which reads the file into a temporary book and merges that book through MergeTree,
 * or to RegisterGame, which adds the opening moves of a parsed record through Search with win and
 * loss counts. Every step logs to the shared log and adds to the tally, and the output file is
 * saved every SAVE_EVERY files and again when the folder ends.
 */
#include "tools/book_register.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "opening/book_walk.h"
#include "platform/file_io.h"
#include "records/book_import.h"
#include "records/csa.h"
#include "records/ki2.h"
#include "records/kif.h"
#include "records/record_data.h"
#include "records/record_text.h"
#include "shared/info_window.h"
#include "tools/file_find.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = 0x000080;

void Log(const std::string& text)
{
    OutputLog(text, kBlack, 0);
}

void LogRed(const std::string& text)
{
    OutputLog(text, kRed, 0);
}

// A separator line of 57 copies of c, ended by CR LF.
std::string Rule(char c)
{
    return std::string(57, c) + "\r\n";
}

// Formats at most two ints into a 256-byte buffer; snprintf truncates longer text, and b defaults
// to 0 for formats that take one value.
std::string Printf(const char* pFormat, int a, int b = 0)
{
    char text[256];
    std::snprintf(text, sizeof(text), pFormat, a, b);
    return text;
}

// An index outside 0..BOOK_NUM-1 gives the empty string instead of reading past g_szTeaiName.
const char* TeaiName(int nIndex)
{
    return nIndex >= 0 && nIndex < CBook::BOOK_NUM ? g_szTeaiName[nIndex] : "";
}

const char* WinnerText(int nWinner)
{
    return nWinner == WINNER_SENTE ? "[先手勝ち]" : nWinner == WINNER_GOTE ? "[後手勝ち]" : "[不明]";
}

// What a move counts for the side to move: 1 a win, 2 a loss, 0 nothing when no winner is known.
int CountKind(const CBoard& board, int nWinner)
{
    if (nWinner != WINNER_SENTE && nWinner != WINNER_GOTE)
        return 0;
    const int nWinnerSide = nWinner == WINNER_SENTE ? 0 : 1;
    // Example: WINNER_GOTE gives nWinnerSide 1, so with m_nSide 1 the move counts 1 (a win) and
    // with m_nSide 0 it counts 2 (a loss).
    return (board.m_nSide & 1) == nWinnerSide ? 1 : 2;
}

// The arena bytes past the allocation cursor, or 0 without an arena. That makes RegisterFolder
// refuse any folder that has files, while a folder with no files still passes the check.
std::uint64_t FreeBytes(const CBook& book)
{
    if (book.m_pArena == nullptr)
        return 0;
    return book.m_nArenaSize - static_cast<std::uint64_t>(book.m_pArenaCur - book.m_pArena);
}

const char* const kReadFailed = "      ... 読み込みに失敗しました。棋譜ファイル内容に問題があります。\r\n";

}  // namespace

CBookRegister::CBookRegister(CBook& book, const std::string& strRoot, const CBookRegisterHooks& hooks)
    : m_Book(book), m_strRoot(strRoot), m_Hooks(hooks)
{
    // Paths are built by plain concatenation, so the root must end in a slash; an empty root
    // becomes "/".
    if (m_strRoot.empty() || m_strRoot.back() != '/')
        m_strRoot += '/';
}

std::string CBookRegister::FolderPath(int nMode) const
{
    char name[32];
    // The mode-2 folder is always numbered 00 whatever the book, while mode 1 uses the book's own
    // index: index 3 gives "BOOK03_1".
    std::snprintf(name, sizeof(name), "BOOK%02d_%d", nMode == MODE_2 ? 0 : m_Book.m_nTeaiIndex, nMode);
    return m_strRoot + name;
}

std::string CBookRegister::OutputPath() const
{
    char name[32];
    // The trailing underscore keeps this name apart from "Data/BookNN.dat", which LoadBooksOfRoot
    // reads.
    std::snprintf(name, sizeof(name), "Data/Book%02d_.dat", m_Book.m_nTeaiIndex);
    return m_strRoot + name;
}

void CBookRegister::RegisterAll()
{
    Log("\r\n" + Rule('='));
    Log("定跡の登録 定跡:" + Printf("%02d", m_Book.m_nTeaiIndex) + " [" + TeaiName(m_Book.m_nTeaiIndex) + "]\r\n");
    RegisterFolder(FolderPath(MODE_1), MODE_1);
    // Only the even book takes the mode-2 folder of whole games.
    if (m_Book.m_nTeaiIndex == TEAI_HIRATE)
        RegisterFolder(FolderPath(MODE_2), MODE_2);
}

void CBookRegister::LogFolderHead(const std::string& folder, int nCount, int nMode)
{
    Log("\r\n" + Rule('-'));
    Log("定跡KIFファイルの読み込みを開始します\r\n");
    Log(nMode == MODE_1 ? "MODE_1:定跡を登録します。\r\n" : "MODE_2:棋譜から手順を抽出します(序盤のみ)\r\n");
    Log("対象フォルダ：" + folder + "\r\n");
    Log(Printf("対象ファイル数：%d\r\n", nCount));
    Log(Printf("定跡用空き領域：%dMB\r\n", static_cast<int>(FreeBytes(m_Book) >> 20)));
}

int CBookRegister::RegisterFolder(const std::string& folder, int nMode)
{
    const std::vector<std::string> files = FindFiles(folder, nMode == MODE_1 ? "*.KI?" : "*.???");
    const int nCount = static_cast<int>(files.size());
    LogFolderHead(folder, nCount, nMode);
    // Counted in 64 bits: a huge folder must not wrap round into enough space.
    if (FreeBytes(m_Book) < std::uint64_t{BYTES_PER_FILE} * files.size()) {
        // Example of the check: 1000 files need 5,000,000 bytes. On refusal nothing is read and
        // nothing is saved; the text is logged and also shown when the hook is set.
        const std::string text = ShortageText(files.size());
        Log(text);
        if (m_Hooks.m_fnMessageBox)
            m_Hooks.m_fnMessageBox(text);
        m_Tally.m_nFoldersSkipped++;
        m_Tally.m_SkippedFolders.push_back(folder);
        return 0;
    }
    for (int n = 1; n <= nCount; n++) {
        const std::string& path = files[n - 1];
        Log(Printf("    %3d/%3d ", n, nCount) + path + "\r\n");
        if (m_Hooks.m_fnRepaint)
            m_Hooks.m_fnRepaint();
        // A zero return has already logged its specific reason, and this red line follows it.
        if ((nMode == MODE_1 ? RegisterKif(path) : RegisterGame(path)) != 0) {
            m_Tally.m_nFilesRegistered++;
        } else {
            LogRed("      ... 読み込み失敗\r\n");
            m_Tally.m_nFilesFailed++;
        }
        Log("\r\n");
        // Interim saves come at files 1000, 2000 and so on; the final save below always runs, so a
        // folder of exactly 1000 files is saved twice.
        if (n % SAVE_EVERY == 0)
            SaveOutput();
    }
    LogSummary();
    SaveOutput();
    return 1;
}

// The shortage with the size that would hold the folder: for book 00 the BOOK_SIZE (in MB) that leaves
// the room, for the other books, whose room is set by the book file they were loaded from, the bytes.
std::string CBookRegister::ShortageText(std::size_t nFiles) const
{
    const std::uint64_t nFree = FreeBytes(m_Book);
    const std::uint64_t nNeeded = std::uint64_t{BYTES_PER_FILE} * nFiles;
    if (m_Book.m_nTeaiIndex == TEAI_HIRATE) {
        const std::uint64_t nUsed = m_Book.m_nArenaSize - nFree;
        // Rounded up to whole MB: 3 MB used plus 5,000,000 bytes needed is 8,145,728 bytes, which
        // reports 8 MB.
        const std::uint64_t nMB = (nUsed + nNeeded + (1u << 20) - 1) >> 20;
        return "定跡用の領域が足りません Tavrine.iniのBOOK_SIZEを増やしてください(" + std::to_string(nMB) +
               "MB以上必要)\r\n";
    }
    // Free space is shown in KB rounded down and the need in KB rounded up, so the message never
    // understates the shortage.
    return "定跡用の領域が足りません 定跡" + Printf("%02d", m_Book.m_nTeaiIndex) + "の空き" +
           std::to_string(nFree / 1024) + "KBに対し" + std::to_string(nFiles) + "件で" +
           std::to_string((nNeeded + 1023) / 1024) +
           "KB以上必要です(この定跡の領域は読み込んだ定跡ファイルの局面数で決まり、BOOK_SIZEでは増えません)\r\n";
}

void CBookRegister::LogSummary()
{
    Log("\r\n");
    Log("定跡ファイルの読み込みが終了しました\r\n");
    char text[300];
    std::snprintf(text, sizeof(text), "定跡(%d:%s)　登録局面数：%d  領域使用率：%d%%  ハッシュ表使用率：%d%%\r\n",
                  m_Book.m_nTeaiIndex, TeaiName(m_Book.m_nTeaiIndex), m_Book.GetNodeNum(), m_Book.GetArenaUsage(),
                  m_Book.GetHashUsage());
    Log(text);
    Log(Rule('-'));
}

void CBookRegister::SaveOutput()
{
    const std::string path = OutputPath();
    std::error_code ec;
    // The error code is ignored here; a missing directory shows up as a failed Save.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string error;
    if (m_Book.Save(path, &error)) {
        m_Tally.m_nSaved++;
        // m_nSaved counts every save, but each path enters m_SavedFiles only once.
        if (std::find(m_Tally.m_SavedFiles.begin(), m_Tally.m_SavedFiles.end(), path) == m_Tally.m_SavedFiles.end())
            m_Tally.m_SavedFiles.push_back(path);
    } else {
        m_Tally.m_nSaveFailed++;
        m_Tally.m_SaveErrors.push_back(error);
    }
}

// The file's bytes; false, with the failure logged, when it cannot be opened.
bool CBookRegister::ReadBytes(const std::string& path, std::string& bytes)
{
    if (!ReadFileBytes(path, bytes)) {
        LogRed("      ... ファイルが開けません\r\n");
        return false;
    }
    return true;
}

// The bytes as UTF-8 text; false, logged as a reader failure, when they do not decode.
bool CBookRegister::DecodeText(const std::string& bytes, bool bCsa, std::string& text)
{
    std::string error;
    // CSA files go through their own decoder and every other format through the record decoder.
    if (!(bCsa ? DecodeCsaBytes(bytes, text, error) : DecodeRecordBytes(bytes, text, error))) {
        LogRed(kReadFailed);
        return false;
    }
    return true;
}

int CBookRegister::RegisterKif(const std::string& path)
{
    std::string bytes;
    if (!ReadBytes(path, bytes))
        return 0;
    // The last three characters upper-cased, so "game.kif" matches "KIF".
    const std::string ext = LastCharsUpper(path, 3);
    int (*pReader)(CBook&, std::string_view, CBookFileResult&) =
        ext == "KIF" ? ReadKIFForBook : ext == "KI2" ? ReadKI2ForBook : nullptr;
    if (pReader == nullptr) {
        LogRed("      ... 不明な拡張子:[" + ext + "]\r\n");
        return 0;
    }
    std::string text;
    if (!DecodeText(bytes, false, text))
        return 0;
    // Each file gets its own temporary book of TEMPORARY_NODE_NUM nodes for this book's index, so
    // a file that fails to read or has the wrong start leaves m_Book unchanged.
    CBook temporary;
    temporary.Reset(m_Book.m_nTeaiIndex);
    if (!temporary.Init(CBook::TEMPORARY_NODE_NUM, 1))
        return 0;
    CBookFileResult result;
    if (!pReader(temporary, text, result)) {
        LogRed(kReadFailed);
        return 0;
    }
    if (result.m_nStartIdx != m_Book.m_nTeaiIndex) {
        LogRed("      ... 開始局面が合っていません\r\n");
        return 0;
    }
    // The winner is only logged here; the merge adds moves with WINNER_UNKNOWN, so mode 1 records
    // no counts.
    Log(std::string(" ") + WinnerText(result.m_nWinner) + " ");
    return MergeTree(temporary);
}

int CBookRegister::RegisterGame(const std::string& path)
{
    std::string bytes;
    if (!ReadBytes(path, bytes))
        return 0;
    const std::string ext = LastCharsUpper(path, 3);
    int (*pReader)(std::string_view, CRecordData&) =
        ext == "KIF" ? ReadKIF : ext == "KI2" ? ReadKI2 : ext == "CSA" ? ReadCSA : nullptr;
    if (pReader == nullptr) {
        LogRed("      ... 不明な拡張子:[" + ext + "]\r\n");
        return 0;
    }
    std::string text;
    if (!DecodeText(bytes, ext == "CSA", text))
        return 0;
    CRecordData record;
    if (!pReader(text, record)) {
        LogRed(kReadFailed);
        return 0;
    }
    // Mode 2 keeps only games that start from the even position.
    if (record.m_nStartIdx != TEAI_HIRATE) {
        LogRed("　... 平手ではない\r\n");
        return 0;
    }
    Log(std::string(" ") + WinnerText(record.m_nWinner) + "\r\n");
    return Search(record.m_Moves, record.m_nWinner);
}

// The root takes the key of the start position on the board and enters the node table unless a node
// with that key is there.
int CBookRegister::EnterRoot(CBoard& board)
{
    // Fails when the book has no root or the start board cannot be set up; otherwise the result of
    // AddNode decides.
    if (m_Book.m_pRoot == nullptr || !m_Book.InitStartBoard(board))
        return 0;
    m_Book.m_pRoot->SetKey(board);
    return m_Book.AddNode(m_Book.m_pRoot);
}

int CBookRegister::MergeTree(CBook& temporary)
{
    CBoard board{};
    if (!EnterRoot(board))
        return 0;
    return MergeNode(board, temporary.m_pRoot);
}

// Pre-order over the temporary tree, each move added at its position before the walk descends.
int CBookRegister::MergeNode(CBoard& board, CBookNode* pNode)
{
    auto onEnter = [](CBookNode* p) { return p != nullptr; };
    // Each temporary move is added at the current board before WalkTree descends, and the
    // temporary child is returned so the walk continues in the temporary tree.
    auto childOf = [&](CBookMove& move, const CSST& sst) -> CBookNode* {
        if (!AddMoveAt(board, sst, WINNER_UNKNOWN)) {
            LogRed("    MergeNode(): 定跡の登録に失敗しました。\r\n");
            return nullptr;
        }
        return move.m_pChild;
    };
    return WalkTree(pNode, board, "    MergeNode(): 指し手変換エラー\r\n", onEnter, childOf);
}

int CBookRegister::AddMoveAt(CBoard& board, const CSST& move, int nWinner)
{
    // The node must already be in the table, entered either by EnterRoot or by the AddMove of the
    // move that led here.
    CBookNode* pNode = m_Book.FindNode(board);
    if (pNode == nullptr) {
        LogRed("      ... 盤面が見つからなかったため、登録不可\r\n");
        return 0;
    }
    if (pNode->AddMove(m_Book, board, move, CountKind(board, nWinner)) == nullptr) {
        LogRed("      ... 指し手追加時にエラー\r\n");
        return 0;
    }
    return 1;
}

int CBookRegister::Search(const std::vector<CSST>& moves, int nWinner)
{
    CBoard board{};
    if (board.InitHirate() == 0 || m_Book.m_pRoot == nullptr)
        return 0;
    m_Book.m_pRoot->SetKey(board);
    m_Book.AddNode(m_Book.m_pRoot);
    CBookNode* pNode = m_Book.m_pRoot;
    for (CSST move : moves) {
        // The walk ends at the first position where CalcProgress(0) is nonzero, or at the first
        // entry that is not a move.
        if (board.CalcProgress(0) != 0 || move.m_nStatus != SST_MOVE)
            break;
        // move is a copy made by the loop, so the record's moves keep their own scores; 2 is the
        // flag the header gives to moves taken from whole games.
        move.m_nScore = 2;
        // The node's own entry for the move when it has one (counted there), else a new entry.
        CBookMove* pEntry = pNode->AddMove(m_Book, board, move, CountKind(board, nWinner));
        if (pEntry == nullptr) {
            LogRed("      ... 指し手追加時にエラー\r\n");
            return 0;
        }
        CBoardUndo undo;
        board.SaveUndo(undo);
        board.Move(move, undo);
        // A move without a child node ends the walk early, and that still counts as success.
        pNode = pEntry->m_pChild;
        if (pNode == nullptr)
            break;
    }
    return 1;
}

CBookRegisterTally RegisterAllBooks(std::span<CBook, CBook::BOOK_NUM> books, const std::string& strRoot,
                                    const CBookRegisterHooks& hooks)
{
    CBookRegisterTally total;
    // k % BOOK_NUM visits indexes 1 to BOOK_NUM-1 first and index 0 last: with 12 books that is 1
    // to 11, then 0.
    for (int k = 1; k <= CBook::BOOK_NUM; k++) {
        CBookRegister reg(books[k % CBook::BOOK_NUM], strRoot, hooks);
        reg.RegisterAll();
        const CBookRegisterTally& t = reg.Tally();
        total.m_nFilesRegistered += t.m_nFilesRegistered;
        total.m_nFilesFailed += t.m_nFilesFailed;
        total.m_nFoldersSkipped += t.m_nFoldersSkipped;
        total.m_nSaved += t.m_nSaved;
        total.m_nSaveFailed += t.m_nSaveFailed;
        total.m_SaveErrors.insert(total.m_SaveErrors.end(), t.m_SaveErrors.begin(), t.m_SaveErrors.end());
        total.m_SkippedFolders.insert(total.m_SkippedFolders.end(), t.m_SkippedFolders.begin(),
                                      t.m_SkippedFolders.end());
        total.m_SavedFiles.insert(total.m_SavedFiles.end(), t.m_SavedFiles.begin(), t.m_SavedFiles.end());
    }
    return total;
}

void LoadBooksOfRoot(std::span<CBook, CBook::BOOK_NUM> books, const std::string& strRoot)
{
    // Unlike the constructor, an empty root stays empty, so the names resolve against the current
    // directory.
    const std::string root = strRoot.empty() || strRoot.back() == '/' ? strRoot : strRoot + "/";
    for (int i = 0; i < CBook::BOOK_NUM; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "Data/Book%02d.dat", i);
        books[i].Reset(i);
        std::error_code ec;
        // Load is attempted only for a regular file, and any book that is missing or fails to load
        // is initialised with Init(0, 0).
        const bool bLoaded = std::filesystem::is_regular_file(root + name, ec) && books[i].Load(root + name);
        if (!bLoaded)
            books[i].Init(0, 0);
    }
}
