#include "tools/tsume_maker.h"

#include <chrono>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "board/board.h"
#include "platform/file_io.h"
#include "search/search_request.h"
#include "shared/info_window.h"
#include "tools/file_find.h"
#include "tools/record_file_read.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kBlue = 0x800000;
constexpr COLORREF kRed = 0x000080;
constexpr unsigned kPositionsPerFile = 20;  // candidate positions a record may give
constexpr unsigned kFoundPerFile = 4;       // mates of one length a record may give
constexpr int kLastEntries = 16;            // the entries at the end of a game whose positions are taken
constexpr int kMaxMate = 15;
constexpr double kSearchSeconds = 2.0;

std::string Format(const char* szFormat, auto... values)
{
    const int n = std::snprintf(nullptr, 0, szFormat, values...);
    std::string text(n > 0 ? n : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, szFormat, values...);
    return text;
}

void Log(const std::string& text, COLORREF colour = kBlack) { OutputLog(text, colour, 0); }

const std::string kRule = std::string(57, '-') + "\r\n";

class CTsumeMaker {
public:
    CTsumeMaker(IToolSearch& search, const CTsumeMakerHooks& hooks, const CToolRun& run)
        : m_Search(search), m_Hooks(hooks), m_Run(run)
    {
    }
    CTsumeMakerResult Make(const std::string& kifFolder, const std::string& outFolder);

private:
    void Collect(const std::string& folder);
    bool ReadKif(const std::string& path);
    void SearchAll();
    bool SearchOne(unsigned nIndex, const CBoard& board, double dStart);
    void WriteFiles(const std::string& outFolder);
    bool PrepareOne(CReplacementFile& file, const std::string& path, const std::string& bytes);
    void Message(const std::string& text) const;
    double Seconds() const;

    IToolSearch& m_Search;
    CTsumeMakerHooks m_Hooks;
    CToolRun m_Run;
    CTsumeMakerResult m_Result;
    unsigned m_nCapacity = 0;  // candidate positions the files may give
    unsigned m_nRoom = 0;      // mates of one length the files may give
    std::vector<CPackedPosition> m_Stored;
    std::unordered_set<std::uint64_t> m_Seen;
    std::vector<CPackedPosition> m_Found[8];
};

double CTsumeMaker::Seconds() const
{
    if (m_Hooks.m_fnSeconds)
        return m_Hooks.m_fnSeconds();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CTsumeMaker::Message(const std::string& text) const
{
    if (m_Hooks.m_fnMessage)
        m_Hooks.m_fnMessage(text);
    else
        Log(text + "\r\n");
}

CTsumeMakerResult CTsumeMaker::Make(const std::string& kifFolder, const std::string& outFolder)
{
    Log("詰将棋作成開始\r\n", kBlue);
    Collect(kifFolder);
    Log("雑巾絞り 局面評価 開始\r\n", kBlue);
    if (!m_Result.m_bStopped)
        SearchAll();
    if (m_Result.m_bStopped || m_Result.m_bOverflow) {
        // What was found is not the whole of it: the files of an earlier run stay.
        Log(m_Result.m_bStopped ? "詰将棋作成を中断しました\r\n" : "詰将棋作成を打ち切りました\r\n", kRed);
        Log("詰将棋ファイルは書き換えていません\r\n", kRed);
        Message("詰将棋問題の作成を中断しました（ファイルは書き換えていません）");
        return m_Result;
    }
    WriteFiles(outFolder);
    return m_Result;
}

void CTsumeMaker::Collect(const std::string& folder)
{
    Log("\r\n");
    Log(kRule);
    Log("KIFファイルの読み込みを開始\r\n");
    Log("対象フォルダ：" + folder + "\r\n");
    std::vector<std::string> files;
    for (const std::string& path : FindFiles(folder, "*.KIF"))
        if (LastCharsUpper(path, 3) == "KIF")
            files.push_back(path);
    m_Result.m_nFiles = static_cast<unsigned>(files.size());
    Log(Format("対象ファイル数：%d\r\n", static_cast<int>(files.size())));
    m_nCapacity = kPositionsPerFile * m_Result.m_nFiles;
    m_nRoom = kFoundPerFile * m_Result.m_nFiles;
    for (const std::string& path : files) {
        if (m_Run.Stopped()) {
            m_Result.m_bStopped = true;  // the positions of the rest are missing: nothing may be written
            break;
        }
        ReadKif(path);
    }
    m_Result.m_nStored = static_cast<unsigned>(m_Stored.size());
    // Without any file there is no room at all: nothing of it is used.
    const unsigned long long nPercent = m_nCapacity == 0 ? 0 : m_Stored.size() * 100ULL / m_nCapacity;
    Log("\r\n");
    Log("KIFファイルの読み込みが完了しました\r\n");
    Log(Format("登録局面数：%d   領域使用率：%d%%\r\n", static_cast<int>(m_Stored.size()), static_cast<int>(nPercent)));
    Log(kRule);
}

// Takes the positions of the game's last entries with the first player to move, when the first player
// won an even game or a game from a full start diagram. The entries are counted in the record itself, so
// that a game from a diagram with a move number of its own gives the same positions.
bool CTsumeMaker::ReadKif(const std::string& path)
{
    CRecordData record;
    const int nRead = ReadRecordFile(path, false, record);
    if (nRead == RECORD_FILE_NOT_OPENED) {
        Log("      ... ファイルが開けません\r\n", kRed);
        return false;
    }
    if (nRead != RECORD_FILE_READ || !IsFullStart(record) || record.m_nWinner != WINNER_SENTE)
        return false;
    CBoard board = record.m_StartBoard;
    const std::size_t nEntries = record.m_Moves.size();
    for (std::size_t i = 0; i < nEntries; i++) {
        if (m_Stored.size() >= m_nCapacity) {
            Log("局面数が確保した数を超えた！！！\r\n", kRed);
            return false;
        }
        const CSST& move = record.m_Moves[i];
        if (move.m_nStatus != SST_MOVE)
            break;
        if (move.m_nSrcOwner != board.m_nSide)
            LogWrongSideMove(board, move);
        if (board.m_nSide == 0 && i + kLastEntries >= nEntries)
            m_Stored.push_back(CPackedPosition::Of(board));
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(move, undo);
    }
    return true;
}

// Every stored position not met before is searched once for a mate, in the order stored.
void CTsumeMaker::SearchAll()
{
    const double dStart = Seconds();
    CBoard base{};
    base.InitHirate();
    for (unsigned nIndex = 0; nIndex < m_Stored.size() && !m_Result.m_bOverflow; nIndex++) {
        if (m_Run.Stopped()) {
            m_Result.m_bStopped = true;
            return;
        }
        CBoard board = base;
        if (!m_Stored[nIndex].Unpack(board, 0) || !m_Seen.insert(CPackedPosition::SeenKey(board)).second)
            continue;
        if (!SearchOne(nIndex, board, dStart)) {
            m_Result.m_bStopped = true;
            return;
        }
    }
}

// False when the search was stopped.
bool CTsumeMaker::SearchOne(unsigned nIndex, const CBoard& board, double dStart)
{
    const unsigned nStored = static_cast<unsigned>(m_Stored.size());
    m_Result.m_nSearched++;
    if (m_Result.m_nSearched % 10 == 0) {
        const int nMinutes = static_cast<int>((Seconds() - dStart) / 60.0);
        const int nLeft = nIndex == 0 ? 0 : static_cast<int>(static_cast<double>(nMinutes) / nIndex * (nStored - nIndex));
        const std::string line = Format("【経過】 %d / %d %d分(残:%d分) ", static_cast<int>(nIndex),
                                        static_cast<int>(nStored), nMinutes, nLeft);
        Log(line + "\r\n");
        if (m_Hooks.m_fnStatus)
            m_Hooks.m_fnStatus(line);
    }
    CSearchRequest request;
    request.m_Board = board;
    request.m_nKind = SEARCH_TSUME;
    request.m_nLevel = LEVEL_SECONDS;
    request.m_dSeconds = kSearchSeconds;
    request.m_strForm[0] = request.m_strForm[1] = "全戦型";
    const CSearchResult result = m_Search.Run(request);
    if (result.m_bStopped || m_Run.Stopped())
        return false;
    std::string text = "詰みなし";
    if (result.m_nTsumi == 1 && result.m_nTsumiLen >= 1 && result.m_nTsumiLen <= kMaxMate) {
        const int nStore = (result.m_nTsumiLen - 1) / 2;
        m_Found[nStore].push_back(m_Stored[nIndex]);
        m_Result.m_nFound[nStore]++;
        const int nCount = static_cast<int>(m_Found[nStore].size());
        if (m_Found[nStore].size() >= m_nRoom) {
            Log(Format("サイズオーバー idx:%d MaxSize:%d \r\n", nStore, static_cast<int>(m_nRoom)));
            m_Result.m_bOverflow = true;
        } else {
            Log(Format("%d手詰み idx:%d 登録数:%d\r\n", result.m_nTsumiLen, nStore, nCount));
        }
        text = Format("%d手詰み", result.m_nTsumiLen);
    }
    m_Run.Progress(static_cast<int>(nIndex) + 1, static_cast<int>(nStored), text);
    return true;
}

// The file's new text in a temporary file beside it; a failure is logged with its reason and asked about.
bool CTsumeMaker::PrepareOne(CReplacementFile& file, const std::string& path, const std::string& bytes)
{
    for (;;) {
        if (file.Open(path) && file.Append(bytes))
            return true;
        m_Result.m_strError = file.Error();
        Log("      ... " + file.Error() + "\r\n", kRed);
        if (!m_Hooks.m_fnAskRetry || !m_Hooks.m_fnAskRetry(path + "が開けません。再試行しますか？\n" + file.Error()))
            return false;
    }
}

// The eight files, each with what was found of its length: one SFEN line a position, move number 1. All
// eight are written in full before any of them replaces the file of an earlier run.
void CTsumeMaker::WriteFiles(const std::string& outFolder)
{
    Log("詰将棋作成処理完了****** \r\n", kBlack);
    const std::string root = outFolder.empty() || outFolder.back() == '/' ? outFolder : outFolder + "/";
    CBoard base{};
    base.InitHirate();
    CReplacementFile files[8];
    for (int nStore = 0; nStore < 8; nStore++) {
        const int nLength = nStore * 2 + 1;
        Log(Format("%d手詰め ファイル出力\r\n", nLength));
        std::string bytes;
        for (const CPackedPosition& packed : m_Found[nStore]) {
            CBoard board = base;
            if (packed.Unpack(board, 0))
                bytes += board.GetSFENString(0) + "\r\n";
        }
        if (!PrepareOne(files[nStore], root + Format("tsume_%d.txt", nLength), bytes))
            return;
    }
    // The eight go in together: when one cannot take its place, those before it get their old text back.
    CFileChangeSet changes;
    for (CReplacementFile& file : files) {
        if (!changes.Commit(file)) {
            m_Result.m_strError = changes.Error();
            Log("      ... " + changes.Error() + "\r\n", kRed);
            if (!changes.Rollback()) {
                m_Result.m_strNotRestored = changes.Left();
                Log("      ... " + changes.Left() + "\r\n", kRed);
            }
            return;
        }
    }
    changes.Finish();
    m_Result.m_strError.clear();
    m_Result.m_bWritten = true;
    Message("詰将棋問題の作成が完了しました");
}

}  // namespace

CTsumeMakerResult MakeTsumeProblems(const std::string& kifFolder, const std::string& outFolder, IToolSearch& search,
                                    const CTsumeMakerHooks& hooks, const CToolRun& run)
{
    CTsumeMaker maker(search, hooks, run);
    return maker.Make(kifFolder, outFolder);
}
