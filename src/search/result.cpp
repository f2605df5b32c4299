// The result of a search: the report lines and the comment text, the principal variation read back from
// the hash tables, the expected reply, and the hand-over of the root mate search's result.
#include "search/engine_data.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/utility.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Bounds how many moves GetPVFromHash follows after the first one. The key array there holds one
// more entry than this, because the start position's key is stored before any step.
constexpr int PV_WALK_MAX = 600;

// Formats into a fixed 512-byte buffer. vsnprintf truncates anything longer, so an over-long line
// is cut rather than overflowing the buffer.
std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// Used cells of a table in whole percent; a table without cells shows 0.
int UsedPercent(std::uint32_t nUsed, std::uint32_t nCells)
{
    if (nCells == 0 || nCells == 0xFFFFFFFFu)
        return 0;
    // The product is taken in 64 bits because nUsed * 100 can exceed 32 bits. For example,
    // 50,000,000 used cells times 100 is 5e9; over 100,000,000 cells this gives 50. Integer
    // division truncates, so 999 of 1000 shows 99.
    return static_cast<int>(std::uint64_t{nUsed} * 100 / nCells);
}

// Same guards as UsedPercent, but the result is fractional for the one-decimal display of the
// evaluation table. Multiplying by 100.0 moves the arithmetic to double, so it cannot overflow.
double UsedPercentExact(std::uint32_t nUsed, std::uint32_t nCells)
{
    if (nCells == 0 || nCells == 0xFFFFFFFFu)
        return 0;
    return nUsed * 100.0 / nCells;
}

// Positions per second; a search that took no measurable time shows 0.
std::int64_t PerSecond(std::int64_t nCount, double seconds)
{
    return seconds > 0 ? static_cast<std::int64_t>(static_cast<double>(nCount) / seconds) : 0;
}

double Average(std::int64_t nSum, std::int64_t nCount)
{
    // A zero count gives 0.0 instead of dividing by zero, so a kind of node never met prints 0.0.
    return nCount != 0 ? static_cast<double>(nSum) / static_cast<double>(nCount) : 0.0;
}

bool IsDecisive(int nScore, int nSide)
{
    // Scores are from side 0's view. Side 0 has won at SCORE_DECISIVE or more, and side 1 at
    // -SCORE_DECISIVE or less.
    return nSide == 0 ? nScore >= SCORE_DECISIVE : nScore <= -SCORE_DECISIVE;
}

// The same move: piece kind, owner, squares, status and promotion.
bool IsSameMove(const CSST& a, const CSST& b)
{
    // m_bSrcNari is not among the compared fields, unlike SameMove in the root search.
    return a.m_nSrcKind == b.m_nSrcKind && a.m_nSrcOwner == b.m_nSrcOwner && a.m_nSrcPos == b.m_nSrcPos &&
           a.m_nAfterPos == b.m_nAfterPos && a.m_nStatus == b.m_nStatus && a.m_bAfterNari == b.m_bAfterNari;
}

bool SameKey(const CBoardKey& key, const CBoard& board)
{
    // Two positions count as the same when hash, packed hands and side to move all agree.
    // GetPVFromHash uses this to stop when a line repeats a position.
    return key.m_nHash == board.m_nHash && key.MochigomaPack == board.MochigomaPack && key.m_nSide == board.m_nSide;
}

std::string FormationText(const char* label, const CForm* pForm, const CBoard& board, int nSide)
{
    if (pForm == nullptr)
        return std::string(label) + "--";
    return std::string(label) + "[" + pForm->GetName() + "](" + std::to_string(pForm->GetScore(board, nSide)) + ")";
}

}  // namespace

// Builds the report from record 1 when bTsume is set and record 0 otherwise. m_strComment is
// replaced, not appended: first a line with the best score and the PV in KI2 form, then the result
// line also sent to the log.
void CSearch::OutputResult(int bTsume)
{
    CEngineData& engine = *g_pEngineData;
    const CBoard& root = engine.m_Board;
    CSearchData& r = m_SearchData[bTsume ? 1 : 0];
    const double elapsed = GetElapsed();

    std::string pv;
    m_PV.GetKI2String(pv, root);
    m_strComment = Format("#形勢[%d] ", m_sstBest.m_nScore) + pv + "\r\n";

    // The result line.
    std::string line = Format("#第%d手 ", root.m_nTesu + 1);
    line += engine.m_nRootSide == 0 ? "先手 " : "後手 ";
    line += Format("Lv:%d ", engine.m_nLevel);
    if (engine.m_bRandom)
        line += "ランダム ";
    line += bTsume ? "(詰め) " : "(通常) ";
    line += root.m_nPhase == 0 ? "[序盤] " : (root.m_nPhase == 2 ? "[中盤] " : "[終盤] ");
    int nIteration = bTsume ? m_nTsumeIteration : m_nIteration;
    const int nMaxIteration = bTsume ? m_nTsumeMaxIteration : m_nMaxIteration;
    // When the iteration loop runs to its end, the counter stops one past the maximum. For
    // example, with a maximum of 8 it ends at 9, and the report shows 8.
    if (nIteration > nMaxIteration)
        nIteration--;
    line += Format("進行度:%d 評価値:%d 時間:%0.2f/%0.2f/%0.2f 反復:%d ", root.m_nProgress, m_sstBest.m_nScore, elapsed,
                   bTsume ? m_dTsumeTimeLimit : m_dTimeLimit, 0.0, nIteration);
    // The SST-table figure is taken from m_nLast, not m_nUsed.
    line += Format("置換表:(先手:%d%% 後手:%d%% 詰攻:%d%% 詰受:%d%% 千日手:%d%%) Hit:%lld SSTHash:%d%% Err:%u ",
                   UsedPercent(engine.m_CacheNormal[0].m_nUsed, engine.m_CacheNormal[0].m_nCellNum),
                   UsedPercent(engine.m_CacheNormal[1].m_nUsed, engine.m_CacheNormal[1].m_nCellNum),
                   UsedPercent(engine.m_CacheTsumeOute.m_nUsed, engine.m_CacheTsumeOute.m_nCellNum),
                   UsedPercent(engine.m_CacheTsumeUke.m_nUsed, engine.m_CacheTsumeUke.m_nCellNum),
                   UsedPercent(engine.m_CacheSennichite.m_nUsed, engine.m_CacheSennichite.m_nCellNum),
                   static_cast<long long>(r.m_nHashHit),
                   UsedPercent(engine.m_CacheSST.m_nLast, engine.m_CacheSST.m_nCellNum),
                   engine.m_CacheSST.m_nCollision);
    line += Format("衝突:(先手:%u 後手:%u) 評価値置換表:%.1f%% ", engine.m_CacheNormal[0].m_nCollision,
                   engine.m_CacheNormal[1].m_nCollision,
                   UsedPercentExact(engine.m_EvalTPT.m_nUsed, engine.m_EvalTPT.m_nCellNum));
    if (bTsume) {
        if (engine.m_nRootSide == 0 && m_sstBest.m_nScore >= SCORE_DECISIVE)
            line += " [先手勝]";
        else if (engine.m_nRootSide == 1 && m_sstBest.m_nScore <= -SCORE_DECISIVE)
            line += " [後手勝]";
        if (m_nTsumiLen > 0)
            line += Format(" %d手詰め", m_nTsumiLen);
        // A problem's answer says whether "no mate" was proven or the search ended undecided.
        if ((engine.m_nSearchKind == SEARCH_TSUME || engine.m_nSearchKind == SEARCH_TSUME_UKE) && m_nTsumiLen == 0)
            line += m_nTsumi == 1 ? " 詰み" : m_nTsumi == 0 ? " 詰みなし" : " 詰み不明(探索打ち切り)";
    }
    // Judged on the analyzed move in analysis mode, otherwise on the best move. The result stays
    // in m_pStrategy for later use.
    m_pStrategy = engine.m_StrategyManager.Judge(root, m_bAnalyze ? &m_sstAnalyze : &m_sstBest);
    if (m_pStrategy != nullptr) {
        std::string text;
        m_pStrategy->GetText(text, root);
        line += " " + text;
    }
    if (m_bGoodMove)
        line += " [好手]";
    if (m_bTimeOut.load())
        line += " [TIMEOUT]";
    line += "\r\n";
    OutputLog(line, 0x000000, 3);
    m_strComment += line;

    // The nodes-per-second figure counts normal and mate nodes together.
    const std::int64_t nNodes = r.m_nNode + r.m_nTsumeNode;
    OutputLog(Format("末端:%5lld ノード:%5lld 詰め末端:%5lld 詰めノード:%5lld NPS:%lld 平均探索深さ:%.1f 最大探索深さ:%d\r\n",
                     static_cast<long long>(r.m_nLeaf), static_cast<long long>(r.m_nNode),
                     static_cast<long long>(r.m_nTsumeLeaf), static_cast<long long>(r.m_nTsumeNode),
                     static_cast<long long>(PerSecond(nNodes, elapsed)),
                     Average(r.m_nLeafPlySum, bTsume ? r.m_nTsumeLeaf : r.m_nLeaf), r.m_nMaxPly),
              0x000000, 3);
    // A mate-search report ends here. The thread counts, moves per node and formations are written
    // only after a normal search.
    if (bTsume)
        return;

    // m_nNps is updated only by the normal-search report.
    m_nNps = PerSecond(nNodes, elapsed);
    int nInUse = 0;
    for (const CSearchData& data : m_SearchData)
        nInUse += data.m_bInUse.load() == 1 ? 1 : 0;
    OutputLog(Format("詰将棋呼出回数:%lld 詰めた回数:%lld 詰め将棋処理時間:%.2f MT分割:%lld SearchData使用数:%d/%d\r\n",
                     static_cast<long long>(r.m_nTsumeCall), static_cast<long long>(r.m_nTsumeFound), r.m_dTsumeSeconds,
                     static_cast<long long>(r.m_nSplit), nInUse, SEARCH_DATA_NUM),
              0x000000, 3);
    // Moves searched per node, with and without a hash cell; a kind of node never met shows 0.0.
    const long long nHashNodes = r.m_nHashNodeCount, nNoHashNodes = r.m_nNoHashNodeCount;
    const long long nHashMoves = r.m_nHashMoveCount, nNoHashMoves = r.m_nNoHashMoveCount;
    OutputLog(Format("局面あたり読んだ手数の平均:%.1f(%lld/%lld)    ※内訳： ハッシュあり:%.1f(%lld/%lld) ハッシュなし:%.1f(%lld/%lld)\r\n",
                     Average(nHashMoves + nNoHashMoves, nHashNodes + nNoHashNodes), nHashMoves + nNoHashMoves,
                     nHashNodes + nNoHashNodes, Average(nHashMoves, nHashNodes), nHashMoves, nHashNodes,
                     Average(nNoHashMoves, nNoHashNodes), nNoHashMoves, nNoHashNodes),
              0x000000, 3);
    OutputLog(FormationText("先手囲い:", engine.m_pForm[0], root, 0) + " / " +
                  FormationText("後手囲い:", engine.m_pForm[1], root, 1) + "\r\n",
              0x000000, 3);
}

// Walks the line from `first` on a copy of the board, looking up each next move in the hash
// tables. The list is emptied first and stays empty if `first` is no move. The walk stops at a
// refused move, a repeated position, a position without a usable entry, or after PV_WALK_MAX
// further moves.
void CSearch::GetPVFromHash(const CBoard& board, CSSTBase& list, const CSST& first, int nType)
{
    CEngineData& engine = *g_pEngineData;
    list.m_nSize = 0;
    if (!first.IsMove())
        return;
    list.Add(first);

    CBoard copy = board;
    CBoardUndo undo;
    CBoardKey keys[PV_WALK_MAX + 1];
    int nKeys = 0;
    copy.GetKey(keys[nKeys++]);
    // nType 2 starts in mode 3 and nType 3 in mode 2. After the first move the other side is to
    // move, so its mate table is read first. Mode 1 reads the normal tables.
    int nMode = nType == 2 ? 3 : (nType == 3 ? 2 : nType);
    CSST current = first;

    for (int nStep = 0; nStep < PV_WALK_MAX; nStep++) {
        undo.ClearLog();
        copy.SaveUndo(undo);
        // A refused record or a captured king ends the line: the position is then not one to look up.
        if (copy.Move(current, undo) != 0 || undo.m_bRejected)
            return;
        // Each new position is compared with every earlier one on the line, so a cycle of stored
        // moves cannot loop forever.
        for (int i = 0; i < nKeys; i++)
            if (SameKey(keys[i], copy))
                return;
        copy.GetKey(keys[nKeys++]);

        const int nSide = copy.m_nSide;
        CSST next;
        next.Clear();
        bool bFound = false;
        // Mode 1 first tries the m_CacheTsumeOute entry for the side to move. A stored move with a
        // score decisive for that side is taken, and the walk then switches to mode 3. Otherwise
        // the normal table of that side is read.
        if (nMode == 1) {
            CCacheTsumeCell mate{};
            engine.m_CacheTsumeOute.GetTsumeCopy(copy, mate);
            if (mate.IsUsed() && mate.m_nMoveKind != 255 && IsDecisive(mate.m_nScore, nSide) &&
                CCacheTsumeCell::GetSST(&mate, next, copy, CCache::MODE_TSUME_OUTE, 0) && next.IsMove()) {
                next.m_nDeductPoint = mate.m_nDepth;
                next.m_nGenPhase = static_cast<std::uint8_t>(mate.m_nHSD + 100);
                next.m_nScore = mate.m_nScore;
                nMode = 3;
                bFound = true;
            } else {
                CCacheCell cell{};
                engine.m_CacheNormal[nSide].GetCopy(copy, cell);
                if (cell.IsUsed() && CCacheCell::GetSST(&cell, next, copy) && next.IsMove()) {
                    next.m_nDeductPoint = cell.m_nDepth;
                    next.m_nScore = cell.m_nScoreKind;
                    next.m_nGenPhase = 0;
                    bFound = true;
                }
            }
        } else {
            CCacheCell cell{};
            engine.m_CacheNormal[nSide].GetCopy(copy, cell);
            // In the mate modes the normal table is tried first, but only a cell marked as mate is
            // accepted. Its m_nHSD goes into m_nGenPhase without the 100 offset.
            if (cell.IsUsed() && cell.IsMate() && CCacheCell::GetSST(&cell, next, copy) && next.IsMove()) {
                next.m_nGenPhase = cell.m_nHSD;
                next.m_nDeductPoint = 0;
                bFound = true;
            } else {
                CCache& table = nMode == 2 ? engine.m_CacheTsumeOute : engine.m_CacheTsumeUke;
                CCacheTsumeCell mate{};
                table.GetTsumeCopy(copy, mate);
                if (mate.IsUsed() && CCacheTsumeCell::GetSST(&mate, next, copy, nMode, 0) && next.IsMove()) {
                    next.m_nDeductPoint = mate.m_nDepth;
                    next.m_nGenPhase = static_cast<std::uint8_t>(mate.m_nHSD + 100);
                    next.m_nScore = mate.m_nScore;
                    bFound = true;
                }
            }
            // Every found move flips the mode between 2 and 3, so the next lookup reads the mate
            // table for the other side. This happens even when the move came from the normal
            // table.
            if (bFound)
                nMode = nMode == 2 ? 3 : 2;
        }
        if (!bFound)
            return;
        list.Add(next);
        current = next;
    }
}

// Plays `move` on a copy of the engine board and reads the normal-table cell of the side then to
// move. `out` stays a cleared record with zero scores when the move is refused or the cell is
// unused.
void CSearch::GetExpectedReply(CSST& out, const CSST& move)
{
    CEngineData& engine = *g_pEngineData;
    out.Clear();
    out.m_nScore = 0;
    out.m_nResultScore = 0;
    CBoard copy = engine.m_Board;
    CBoardUndo undo;
    copy.SaveUndo(undo);
    if (copy.Move(move, undo) != 0 || undo.m_bRejected)
        return;
    CCacheCell cell{};
    engine.m_CacheNormal[copy.m_nSide].GetCopy(copy, cell);
    // GetSST writes into `out`, so a failed conversion is followed by the same reset as at the
    // start.
    if (cell.IsUsed() && !CCacheCell::GetSST(&cell, out, copy)) {
        out.Clear();
        out.m_nScore = 0;
        out.m_nResultScore = 0;
    }
}

// Takes over the result of record 1's mate search. It is decided when m_nTsumeResult is 0 or
// SCORE_TIMEOUT and the move's score is decisive for the root side. In a game search a decided
// mate stops the normal search through m_bAbort, unless analysis mode is on and the mate move
// differs from the analyzed one.
int CSearch::FinishTsume()
{
    CEngineData& engine = *g_pEngineData;
    const CSST& mateMove = m_SearchData[1].m_sstBestMove;
    const int a = mateMove.m_nScore;
    const int d = m_nTsumeResult;
    const bool bGameSearch = engine.m_nSearchKind == SEARCH_NORMAL_TSUME;
    bool bDecided = false;
    if ((d == 0 || d == SCORE_TIMEOUT) && IsDecisive(a, engine.m_nRootSide)) {
        if (bGameSearch && (!m_bAnalyze || IsSameMove(mateMove, m_sstAnalyze))) {
            OutputLog("通常探索スレッドを停止\r\n", 0x800000, 5);
            m_bAbort.exchange(1);
        }
        if (m_bAnalyze) {
            // The analyzed move's line is read from the mate tables: type 3 for SEARCH_TSUME_UKE,
            // otherwise type 2.
            GetPVFromHash(engine.m_Board, m_AnalyzePV, m_sstAnalyze, engine.m_nSearchKind == SEARCH_TSUME_UKE ? 3 : 2);
            if (!IsSameMove(mateMove, m_sstAnalyze))
                m_bTsumeMismatch = 1;
            else
                m_sstAnalyze.m_nResultScore = static_cast<std::int16_t>(a);
        }
        bDecided = true;
    }
    // Outside a game search the mate result always becomes the best move and PV. Within one, it
    // does so only when decided.
    if (!bGameSearch || bDecided) {
        m_sstBest = mateMove;
        m_PV.Set(&m_TsumePV);
    }
    // Hands the finished mate thread back under m_nIdleLock. Both flags are cleared, the thread is
    // marked not busy, and the idle count rises by one.
    if (bGameSearch && m_bTsumeThread.load() && m_bTsumeThreadDone.load()) {
        SpinLock(&m_nIdleLock);
        m_bTsumeThread.exchange(0);
        m_bTsumeThreadDone.exchange(0);
        if (m_pSearchThread[1] != nullptr)
            m_pSearchThread[1]->m_bBusy.exchange(0);
        m_nIdleThreads++;
        SpinUnlock(&m_nIdleLock);
    }
    OutputResult(1);
    return m_nTsumeResult;
}

// Runs under m_nTsumeLock. Returns 1 only when a game search's finished mate thread gave a
// decisive mate the search can play, matching the analyzed move in analysis mode. FinishTsume
// clears m_bTsumeThreadDone, so a second call finds nothing until the flag is set again.
int CSearch::CheckTsumeThread()
{
    int nAnswer = 0;
    SpinLock(&m_nTsumeLock);
    if (g_pEngineData->m_nSearchKind == SEARCH_NORMAL_TSUME && m_bTsumeThread.load() && m_bTsumeThreadDone.load()) {
        FinishTsume();
        const CSST& mateMove = m_SearchData[1].m_sstBestMove;
        if ((m_nTsumeResult != 0 && m_nTsumeResult != SCORE_TIMEOUT) ||
            !IsDecisive(mateMove.m_nScore, g_pEngineData->m_nRootSide)) {
            OutputLog("詰将棋で詰まなかった\r\n", 0x808000, 4);
        } else if (m_bAnalyze && !IsSameMove(mateMove, m_sstAnalyze)) {
            m_bTsumeMismatch = 1;
        } else {
            nAnswer = 1;
        }
    }
    SpinUnlock(&m_nTsumeLock);
    return nAnswer;
}
