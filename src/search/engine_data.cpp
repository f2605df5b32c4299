#include "search/engine_data.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/system_info.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/utility.h"

namespace {

constexpr COLORREF kError = 0x000080;
constexpr COLORREF kClearColour = 0x808000;
constexpr int kDefaultHashSize = 40;  // the settings' default, when the engine runs without them

// The search kinds whose normal tables are always cleared completely (the mate searches).
constexpr int kSearchTsume = 1;
constexpr int kSearchTsumeUke = 2;

// The guard bits of the hand pack: a field that went below zero in a subtraction sets its guard bit.
constexpr std::uint32_t kHandGuard = 0x80888888u;

template <typename... Args>
void Logf(COLORREF colour, int nLevel, const char* pFormat, Args... args)
{
    char line[256];
    std::snprintf(line, sizeof(line), pFormat, args...);
    OutputLog(line, colour, nLevel);
}

}  // namespace

CEngineData::CEngineData()
    : m_nRootSide(0),
      m_dSeconds(0),
      m_bUseBook(1),
      m_bRandom(1),
      m_bRandomBook(0),
      m_bBookSearch(0),
      m_nSearchKind(0),
      m_bSennichiteSel(0),
      m_bNyuugyoku(1),
      m_strForm{"全戦型", "全戦型"},
      m_pForm{nullptr, nullptr},
      m_bBookEval(0),
      ReplyMoveTable{},
      BestMoveHistory{},
      m_History{},
      m_nHistoryCount(0),
      m_nBookIndex(0),
      m_CheckBoard{}
{
    // The tables, books, formations and strategies are built by now, in member order; the formation
    // table and the strategy manager have read their files.
    InitTables();
    InitEvalCache();
    m_nHistoryCount = 0;
    m_CheckBoard = CCheckBoard{};

    LoadWeightsAndListWarnings();
}

// The parameters and progress weights, then the warnings of every data file the constructor read. A
// missing data folder is one warning in place of one per file.
void CEngineData::LoadWeightsAndListWarnings()
{
    const std::array<std::string, 2> paramFailures = m_ParamManager.LoadAll();
    std::string phaseFailure;
    PhaseParam::Load(PhaseParam, &phaseFailure);

    // A table file that opened and read to its end with no record in it (an empty file, say) is as good
    // as none.
    const auto tableFailure = [](const std::string& loadError, int nRecords, const char* szNone) {
        return !loadError.empty() || nRecords > 0 ? loadError : std::string(szNone);
    };
    const std::string formFailure =
        tableFailure(m_FormTable.GetLoadError(), m_FormTable.GetFormNum(), "戦型が1件も登録されていません");
    const std::string strategyFailure = tableFailure(m_StrategyManager.GetLoadError(),
                                                     m_StrategyManager.GetStrategyNum(), "戦型判定が1件も登録されていません");
    struct DataFile {
        const char* szWhat;
        const char* szName;
        const std::string& failure;
        const char* szCost;
    };
    const DataFile files[] = {
        {"評価関数のパラメータ", CShogiParamManager::P0_FILE_NAME, paramFailures[0],
         "形勢判断ができないため、とても弱くなります。"},
        {"評価関数のパラメータ", CShogiParamManager::PC_FILE_NAME, paramFailures[1],
         "形勢判断ができないため、とても弱くなります。"},
        {"進行度のパラメータ", PhaseParam::FILE_NAME, phaseFailure, "序盤・中盤・終盤を見分けられず、弱くなります。"},
        {"戦型ファイル", FORM_FILE_NAME, formFailure, "囲いを目指す指し方が一部できません。"},
        {"戦型判定ファイル", STRATEGY_FILE_NAME, strategyFailure, "囲い・戦型の名前を表示できないことがあります。"},
    };
    struct stat folder;
    const std::string dataDir = GetDataPath("");
    if (stat(dataDir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        m_DataWarnings.push_back("データフォルダ[" + dataDir +
                                 "]がありません。評価関数のパラメータなどのデータなしで指すため、とても弱くなります。");
        m_nFileWarnings = m_DataWarnings.size();
        return;
    }
    for (const DataFile& file : files) {
        if (!file.failure.empty())
            m_DataWarnings.push_back(std::string(file.szWhat) + "[Data/" + file.szName + "]: " + file.failure + "。" +
                                     file.szCost);
    }
    m_nFileWarnings = m_DataWarnings.size();
}

// Members go in reverse order of construction; every table, the cache and the books release their own
// heap blocks.
CEngineData::~CEngineData() = default;

void CEngineData::InitTables()
{
    const int nHashSize = g_pSetting != nullptr ? g_pSetting->m_nHashSize : kDefaultHashSize;
    const CCacheSizes sizes = CCache::CalcSizes(nHashSize);
    Logf(0x000000, 0, "搭載メモリ:%dMB　指定置換表サイズ：%dMB　セルサイズ：%dBytes　詰めセルサイズ：%dBytes\r\n",
         static_cast<int>(sizes.m_nMemoryMB), nHashSize, static_cast<int>(sizeof(CCacheCell)),
         static_cast<int>(sizeof(CCacheTsumeCell)));
    Logf(0x000000, 0, "確保する置換表サイズ：%dMB\r\n", static_cast<int>(sizes.m_nTotalMB));

    struct Table {
        CCache* pCache;
        const char* pLabel;
        std::uint32_t nBytes;
        int nMode;
        const char* pFailure;
    };
    const Table tables[] = {
        {&m_CacheNormal[0], "  通常(先手)", sizes.m_nNormalMB << 20, CCache::MODE_NORMAL, "メモリー確保失敗(1)\r\n"},
        {&m_CacheNormal[1], "  通常(後手)", sizes.m_nNormalMB << 20, CCache::MODE_NORMAL, "メモリー確保失敗(2)\r\n"},
        {&m_CacheTsumeOute, "  詰め(攻め)", sizes.m_nTsumeOuteMB << 20, CCache::MODE_TSUME_OUTE,
         "メモリー確保失敗(3)\r\n"},
        {&m_CacheTsumeUke, "  詰め(受け)", sizes.m_nTsumeUkeMB << 20, CCache::MODE_TSUME_UKE, "メモリー確保失敗(4)\r\n"},
        {&m_CacheSennichite, "  千日手    ", SENNICHITE_BYTES, CCache::MODE_SENNICHITE, "メモリー確保失敗(6)\r\n"},
    };
    for (const Table& t : tables) {
        OutputLog(t.pLabel, 0x000000, 0);
        if (!t.pCache->Init(t.nBytes, t.nMode))
            OutputLog(t.pFailure, 0x000000, 0);
    }
    OutputLog("  指し手リスト    ", 0x000000, 0);
    if (!m_CacheSST.Init(sizes.m_nSSTMB << 20))
        OutputLog("メモリー確保失敗(7)\r\n", 0x000000, 0);
}

void CEngineData::InitEvalCache()
{
    // A fixed size, whatever HASH_SIZE says; Init clears the new cells.
    Logf(0x000000, 0, "評価値置換表　セルサイズ：%dBytes 置換表サイズ:%dMB\r\n", static_cast<int>(sizeof(CEvalTPTCell)),
         CEvalTPT::SIZE_MB);
    if (!m_EvalTPT.Init())
        OutputLog("評価値置換表 メモリー確保失敗\r\n", 0x000000, 0);
}

int CEngineData::CanSearch() const
{
    return m_CacheNormal[0].HasCells() && m_CacheNormal[1].HasCells() && m_CacheTsumeOute.HasCells() &&
                   m_CacheTsumeUke.HasCells() && m_CacheSennichite.HasCells() && m_CacheSST.HasCells()
               ? 1
               : 0;
}

// ---- Books

void CEngineData::ResetBooks()
{
    for (int i = 0; i < CBook::BOOK_NUM; i++)
        m_Book[i].Reset(i);
}

void CEngineData::LoadBooks()
{
    LoadBooks(GetExeDir() + "Data/");
}

void CEngineData::LoadBooks(const std::string& strDataDir)
{
    ResetBooks();
    OutputLog("----\r\n", 0x000000, 0);
    for (int i = 0; i < CBook::BOOK_NUM; i++)
        m_Book[i].Load(strDataDir + BookName(i));
    ListBookWarnings(strDataDir);
}

std::string CEngineData::BookName(int nIndex)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Book%02d.dat", nIndex);
    return name;
}

// The books that were not read, after the warnings of the constructor (those of an earlier load go):
// books refused for the same reason share a line, which names the games that are played without a book.
// A missing folder gives none: the constructor's warning on the data folder says it.
void CEngineData::ListBookWarnings(const std::string& strDataDir)
{
    m_DataWarnings.resize(m_nFileWarnings);
    struct stat folder;
    if (stat(strDataDir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return;
    std::vector<std::pair<std::string, std::vector<int>>> groups;  // reason, book indexes
    for (int i = 0; i < CBook::BOOK_NUM; i++) {
        if (!m_Book[i].IsLoadFailed())
            continue;
        const std::string& reason = m_Book[i].GetLoadError();
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == reason; });
        if (it == groups.end())
            groups.push_back({reason, {i}});
        else
            it->second.push_back(i);
    }
    for (const auto& [reason, books] : groups) {
        // Files by runs of indexes ("Book02.dat〜Book11.dat"), the games by name.
        std::string files = "Data/";
        std::string games;
        for (std::size_t k = 0; k < books.size(); k++) {
            const bool bRunGoesOn = k > 0 && books[k] == books[k - 1] + 1;
            const bool bRunEnds = k + 1 == books.size() || books[k + 1] != books[k] + 1;
            if (!bRunGoesOn)
                files += (k == 0 ? "" : ", ") + BookName(books[k]);
            else if (bRunEnds)
                files += "〜" + BookName(books[k]);
            games += (k == 0 ? "" : "・") + std::string(g_szTeaiName[books[k]]);
        }
        std::string cost = games + "の対局では定跡なしで指します。";
        if (books.size() == static_cast<std::size_t>(CBook::BOOK_NUM))
            cost = "どの対局でも定跡なしで指します。";
        else if (books.size() == static_cast<std::size_t>(CBook::BOOK_NUM - 1) && books.front() != TEAI_HIRATE)
            cost = "駒落ちの対局では定跡なしで指します。";
        m_DataWarnings.push_back("定跡ファイル[" + files + "]: " + reason + "。" + cost);
    }
}

void CEngineData::ClearBooks()
{
    for (CBook& book : m_Book)
        book.Clear();
}

// ---- Reply tables

void CEngineData::ClearReplyTable(int nTable)
{
    if (nTable == 0 || nTable == 1)
        ReplyMoveTable[nTable].Clear();
}

void CEngineData::ClearBestMoveHistory()
{
    BestMoveHistory.Clear();
}

// ---- Search start

void CEngineData::ClearForSearch(int nLevel, int nSearchKind, int bAnalyze)
{
    Stopwatch watch;
    const bool bSoft =
        (nLevel > SOFT_CLEAR_LEVEL && nSearchKind != kSearchTsume && nSearchKind != kSearchTsumeUke) || bAnalyze;
    for (CCache& cache : m_CacheNormal) {
        if (bSoft)
            cache.SetZeroDepth();
        else
            cache.Clear();
    }
    Logf(kClearColour, 5, "\r\n+++ 通常ハッシュの%sクリア終了 (%.3f秒)\r\n", bSoft ? "ソフト" : "完全", watch.GetElapsed());

    watch.Restart();
    for (CCache* pCache : {&m_CacheTsumeOute, &m_CacheTsumeUke}) {
        if (pCache->m_nUsed != 0)
            pCache->Clear();
    }
    m_CacheSennichite.Clear();
    Logf(kClearColour, 5, "+++ 詰めハッシュのクリア終了 (%.3f秒)\r\n", watch.GetElapsed());
    m_CacheSST.Reset();
}

void CEngineData::SetInitialRecord(const CBoard* pStartBoard, const CSSTBase* pRecord, int nMoves)
{
    m_nHistoryCount = 0;
    if (pStartBoard == nullptr || pRecord == nullptr)
        return;
    if (nMoves > pRecord->m_nSize) {
        OutputLog("CSearch::SetInitialRecord() : 棋譜のサイズが不正\r\n", kError, 0);
        nMoves = pRecord->m_nSize;
    }
    // The history holds at most the game record's capacity; a longer list would run past it.
    if (nMoves > HISTORY_MAX)
        nMoves = HISTORY_MAX;
    m_nBookIndex = pStartBoard->GetTeaiIndex();

    CBoard board = *pStartBoard;
    CBoardUndo undo;
    undo.ClearLog();
    int nCount = 0;
    for (int i = 0; i < nMoves; i++) {
        CBoardKey& key = m_History[nCount++];
        board.GetKey(key);

        // Occurrences of the position so far, this one included.
        int nOccurrence = 1;
        if (CCacheCell* pCell = m_CacheSennichite.Get(board)) {
            if (pCell->IsUsed() && pCell->IsSame(key.m_nHash, key.MochigomaPack, key.m_nSide))
                nOccurrence = pCell->m_nScore + 1;
            CCache::Unlock(pCell);
        }
        CCacheCell cell{};
        cell.m_nHash = key.m_nHash;
        cell.MochigomaPack = key.MochigomaPack;
        cell.m_nScore = static_cast<std::int16_t>(nOccurrence);
        cell.m_nFlags = static_cast<std::uint8_t>(CACHE_USED | CACHE_LOWER | (key.m_bOute ? CACHE_BIT5 : 0) |
                                                  (key.m_nSide ? CACHE_SIDE : 0));
        cell.m_nMoveKind = 255;
        m_CacheSennichite.Set(board, cell);

        // A move the position refuses (a damaged record) would leave every later entry wrong: stop here.
        board.SaveUndo(undo);
        board.Move((*pRecord)[i], undo);
        undo.ClearLog();
        if (undo.m_bRejected)
            break;
    }
    m_nHistoryCount = nCount;
}

void CEngineData::FindAvoidMove(CSST& sst, const CSSTBase* pRecord) const
{
    sst.Clear();
    sst.m_nScore = 0;
    if (m_nHistoryCount == 0 || pRecord == nullptr)
        return;
    const int side = m_Board.m_nSide;
    const std::uint32_t p = m_Board.MochigomaPack;
    for (int i = 0; i < m_nHistoryCount && i < pRecord->m_nSize; i++) {
        const CBoardKey& key = m_History[i];
        if (key.m_nSide != side || key.m_nHash != m_Board.m_nHash || key.MochigomaPack == p)
            continue;
        // The pack is the first player's hand. A field that went below zero in a subtraction sets its
        // guard bit: the side to move must hold no more of any kind now than then, and less of one.
        const std::uint32_t nThenMinusNow = key.MochigomaPack - p;
        const std::uint32_t nNowMinusThen = p - key.MochigomaPack;
        const std::uint32_t nNoBorrow = side == 0 ? nThenMinusNow : nNowMinusThen;
        const std::uint32_t nBorrow = side == 0 ? nNowMinusThen : nThenMinusNow;
        if ((nNoBorrow & kHandGuard) == 0 && (nBorrow & kHandGuard) != 0) {
            sst = (*pRecord)[i];
            return;
        }
    }
}
