// One search from the top: the result fields reset, the search header in the log, the formations of
// both sides, the time limits, the opening book, the mate search (serial, or on additional thread 1
// beside the normal search), and the iteratively deepened root search.
#include "board/board.h"
#include "opening/book.h"
#include "opening/strategy.h"
#include "search/engine_data.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/utility.h"

#include <cstdio>
#include <string>

namespace {

// The form name that selects no form: a side whose name in m_strForm is empty or equal to this
// keeps a null m_pForm in Think.
const char* const kAllForms = "全戦型";

// The result is cut at 95 bytes by snprintf, which is enough for the short log lines built here.
std::string Format(const char* format, double value)
{
    char text[96];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string Format(const char* format, int a, int b)
{
    char text[96];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

void LogElapsed(CSearch& search, int nLevel)
{
    OutputLog(Format("+++ %.2f秒経過\r\n", search.GetElapsed()), 0x808000, nLevel);
}

std::string MoveText(const CSST& sst)
{
    std::string text;
    sst.GetString(text);
    return text;
}

// The ASCII pass runs once, before the full-width pass, so for a text ending in a space followed
// by U+3000, the U+3000 goes and the space stays.
std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    // A full-width blank (U+3000) pads KIF texts as well.
    while (text.size() >= 3 && text.compare(text.size() - 3, 3, "\xe3\x80\x80") == 0)
        text.resize(text.size() - 3);
    return text;
}

// Both scores are zeroed as well as the move, so a later decisive-score test in Think never reads
// a value left from the previous search.
void SetNoMove(CSST& sst)
{
    sst.Clear();
    sst.m_nScore = 0;
    sst.m_nResultScore = 0;
}

// Only the move itself is compared, not scores or flags of the book entry, so a searched move with
// any value still matches its book twin.
bool IsSameBookMove(const CSST& a, const CSST& b)
{
    return a.m_nSrcKind == b.m_nSrcKind && a.m_nSrcOwner == b.m_nSrcOwner && a.m_nSrcPos == b.m_nSrcPos &&
           a.m_nAfterPos == b.m_nAfterPos && a.m_nStatus == b.m_nStatus && a.m_bAfterNari == b.m_bAfterNari;
}

// A value decisive for the side to move: a forced win found for it.
bool IsDecisiveFor(int nScore, int nSide)
{
    // Scores are read from side 0's view: side 0 needs at least SCORE_DECISIVE, side 1 at most its
    // negation.
    return nSide == 0 ? nScore >= SCORE_DECISIVE : nScore <= -SCORE_DECISIVE;
}

// Only side 0's part ends in a space, so the two parts joined in the header read as one line.
std::string FormPart(const CForm* pForm, const CBoard& board, int nSide)
{
    const char* who = nSide == 0 ? "先手" : "後手";
    char text[256];
    if (pForm != nullptr)
        std::snprintf(text, sizeof(text), "%s戦型:[%s] SCORE:[%d]%s", who, pForm->GetName().c_str(),
                      pForm->GetScore(board, nSide), nSide == 0 ? " " : "");
    else
        std::snprintf(text, sizeof(text), "%s戦型:[なし] SCORE:[--] ", who);
    return text;
}

}  // namespace

// Only search data marked in use (m_bInUse equal to 1) add their leaves; idle slots count 0.
std::int64_t CSearch::CountLeaves()
{
    std::int64_t nLeaves = 0;
    for (CSearchData& data : m_SearchData)
        if (data.m_bInUse.load() == 1)
            nLeaves += data.LeavesForTimeCheck();
    return nLeaves;
}

// The kifu analysis looks the analysed move up in the book; 1 when it was a book move (the result is
// then that move with value 0).
static int AnalyzeBookMove(CSearch& search, CEngineData& engine)
{
    OutputLog("+++ 定跡の探索(棋譜解析モード)\r\n", 0x808000, 3);
    CBookNode* pNode = engine.m_Book[engine.m_nBookIndex].FindNode(engine.m_Board);
    // With no node, m_pBookNode keeps its old value; Think clears it right after any 0 result.
    if (pNode == nullptr)
        return 0;
    search.m_pBookNode = pNode;
    // An empty node is still recorded here, but Think clears it again because the result is 0.
    if (pNode->GetCount() == 0)
        return 0;
    OutputLog("＋＋　定跡有り　＋＋\r\n", 0x000000, 4);
    search.m_strAnalyzeComment = "###[定跡候補] ";
    std::string analysedLine;
    bool bFound = false;
    // Entries that do not convert to a move on this board are skipped silently.
    for (int i = 0; i < pNode->GetCount(); i++) {
        const CBookMove* pMove = pNode->GetMove(i);
        CSST sst;
        if (!pMove->ToSST(sst, engine.m_Board))
            continue;
        std::string kif;
        sst.GetKIFString(kif);
        kif = TrimRight(kif);
        std::string line = "  " + kif;
        search.m_strAnalyzeComment += kif;
        // Flag 0 is tagged as bad, 1 as preferred, 2 as book; any other flag adds no tag.
        if (pMove->m_nFlag == 0) {
            line += " [悪手]";
            search.m_strAnalyzeComment += "/悪手";
        } else if (pMove->m_nFlag == 1) {
            line += " [優先]";
            search.m_strAnalyzeComment += "/優先";
        } else if (pMove->m_nFlag == 2) {
            line += " [定跡]";
        }
        // For example, 3 wins and 1 loss give "(3/4)".
        const std::string counts = Format("(%d/%d)", pMove->m_nWin, pMove->m_nWin + pMove->m_nLose);
        line += " 勝率:" + counts;
        search.m_strAnalyzeComment += counts + " ";
        OutputLog(line + "\r\n", 0x000000, 5);
        // If several entries match the analysed move, the line of the last one is kept.
        if (IsSameBookMove(sst, search.m_sstAnalyze)) {
            analysedLine = TrimRight(line);
            bFound = true;
        }
    }
    OutputLog("\r\n", 0x000000, 4);
    search.m_strAnalyzeComment += "\r\n";
    // The candidate list stays in m_strAnalyzeComment even when the analysed move is not a book
    // move, so the normal search starts with it.
    if (!bFound)
        return 0;
    search.m_pStrategy = engine.m_StrategyManager.Judge(engine.m_Board, &search.m_sstAnalyze);
    std::string text;
    if (search.m_pStrategy != nullptr) {
        std::string strategy;
        search.m_pStrategy->GetText(strategy, engine.m_Board);
        text = "#" + strategy + "\r\n";
    }
    // Final order: strategy line if any, then the analysed book line, then all candidates.
    search.m_strAnalyzeComment = text + "#定跡手" + analysedLine + "\r\n" + search.m_strAnalyzeComment;
    search.m_sstBest = search.m_sstAnalyze;
    search.m_sstBest.m_nResultScore = 0;
    search.m_bBookMove = 1;
    return 1;
}

// The game book: 1 when a book move was chosen.
static int GameBookMove(CSearch& search, CEngineData& engine)
{
    // With random book play, from ply 10 on, one search in twenty (RandLcg()%20 == 0) skips the
    // book altogether.
    if (engine.m_bRandomBook && engine.m_Board.m_nTesu >= 10 && RandLcg() % 20 == 0) {
        OutputLog("＋＋　定跡は探索しない（強制）　＋＋\r\n", 0x000000, 5);
        return 0;
    }
    OutputLog("+++ 定跡の探索\r\n", 0x808000, 3);
    // A negative book index falls back to book 0.
    const int nBook = engine.m_nBookIndex < 0 ? 0 : engine.m_nBookIndex;
    CBookNode* pNode = engine.m_Book[nBook].FindNode(engine.m_Board);
    search.m_pBookNode = pNode;
    if (pNode != nullptr && pNode->GetCount() > 0) {
        OutputLog("＋＋　定跡有り　＋＋\r\n", 0x000000, 3);
        std::string candidates = "#[定跡候補] ";
        for (int i = 0; i < pNode->GetCount(); i++) {
            const CBookMove* pMove = pNode->GetMove(i);
            CSST sst;
            if (!pMove->ToSST(sst, engine.m_Board))
                continue;
            char head[32];
            std::snprintf(head, sizeof(head), "%d:", i);
            static const char* const kFlags[] = {"[悪手]", "[優先]", "[定跡]"};
            // A flag above 2 adds no tag.
            std::string part = head + MoveText(sst) + (pMove->m_nFlag <= 2 ? kFlags[pMove->m_nFlag] : "");
            candidates += part;
            std::string line = "  " + part;
            // An entry never evaluated shows "-" in place of its score.
            if (pMove->m_nEvalScore == CBookMove::NOT_EVALUATED)
                line += "(-, ";
            else
                line += Format("(%d, ", pMove->m_nEvalScore, 0);
            const std::string counts = Format("%d/%d)", pMove->m_nWin, pMove->m_nWin + pMove->m_nLose);
            line += counts;
            candidates += "(" + counts;
            OutputLog(line + "\r\n", 0x000000, 3);
        }
        OutputLog("\r\n", 0x000000, 3);
        // A return of 0 means a move was chosen into m_sstBest; any other value leads to the log
        // line for bad moves only and the search goes on.
        const int nChoice = search.SelectBookMove(pNode);
        // The candidates are added to the comment whether or not a move was chosen.
        search.m_strComment += candidates;
        if (nChoice == 0)
            return 1;
        OutputLog("悪手のみ\r\n", 0x000000, 3);
    }
    LogElapsed(search, 4);
    return 0;
}

// Hands the root mate search to additional thread 1 (kind SEARCH_NORMAL_TSUME with a thread idle), or
// runs it here. -9 when it was handed over, else the mate search's result after FinishTsume.
int CSearch::SearchTsumeRoot()
{
    CEngineData& engine = *g_pEngineData;
    bool bParallel = false;
    // The idle count and thread 1's busy flag are tested and claimed under the idle lock, so a
    // split point cannot hire thread 1 at the same time.
    SpinLock(&m_nIdleLock);
    CSearchThread* pMateThread = m_nThreads > 1 ? m_pSearchThread[1] : nullptr;
    if (m_nIdleThreads > 0 && engine.m_nSearchKind == SEARCH_NORMAL_TSUME && pMateThread != nullptr &&
        pMateThread->m_bRunning.load() && pMateThread->m_bBusy.load() == 0) {
        m_nIdleThreads--;
        pMateThread->m_bBusy.exchange(1);
        bParallel = true;
    }
    SpinUnlock(&m_nIdleLock);
    if (bParallel) {
        // Both flags are set before the thread starts, so the test after NormalSearch in Think
        // sees the hand-over.
        m_bTsumeThread.exchange(1);
        m_bTsumeThreadDone.exchange(0);
        // Both paths run the mate search on search data slot 1.
        pMateThread->m_pSearchData = &m_SearchData[1];
        StartTsumeThread(pMateThread);
        return RESULT_TSUME_ON_THREAD;
    }
    m_bTsumeThread.exchange(0);
    m_bTsumeThreadDone.exchange(0);
    CSearchThread* pSelf = m_pSearchThread[0];
    // Thread 0 is marked busy for the serial mate search.
    pSelf->m_bBusy.exchange(1);
    pSelf->m_pSearchData = &m_SearchData[1];
    m_nTsumeResult = pSelf->SearchTsume();
    FinishTsume();
    return m_nTsumeResult;
}

int CSearch::Think()
{
    CEngineData& engine = *g_pEngineData;
    const CBoard& root = engine.m_Board;
    const int nKind = engine.m_nSearchKind;

    // 1. Result fields.
    m_bGoodMove = m_bStopped = m_bTreeRecord = m_bBookMove = m_bOnlyMove = 0;
    m_nTsumiLen = 0;
    m_nNps = 0;
    m_bTsumero = m_bTsumeMismatch = 0;
    m_nTsumi = -1;
    m_strAnalyzeComment.clear();
    m_bTimeCheck = 1;
    m_bTimeExtend = 0;
    m_bTimeOut.exchange(0);
    m_bAbort.exchange(0);
    m_bTsumeThread.exchange(0);
    m_bTsumeThreadDone.exchange(0);
    // The mate lock is left free, so the mate thread's SpinLock in MT_Loop can be taken.
    SpinUnlock(&m_nTsumeLock);
    SetNoMove(m_sstBest);
    m_pStrategy = nullptr;

    // 2. Predicted search.
    if (m_bPredicted) {
        std::string line = "■予測読み開始  ";
        if (m_pPredictedMove != nullptr)
            line += "相手の予想手:" + MoveText(*m_pPredictedMove);
        OutputLog(line + "\r\n", 0x006400, 4);
    }
    // 3.-4.
    engine.ClearReplyTable(0);
    engine.ClearReplyTable(1);
    OutputLog(root.GetBODString(engine.m_nBookIndex, 0), 0x800000, 4);
    OutputLog("----------------------------\r\n", 0x800000, 5);
    // 5.
    if (m_sstAvoid.IsMove()) {
        OutputLog("■■■ 過去に持駒が減っている同局面あり。その時に指した指し手は選択しない。:", 0x006400, 4);
        OutputLog(MoveText(m_sstAvoid) + "\r\n", 0x006400, 4);
    }
    // 6.-7.
    SetNoMove(m_sstRootBest);
    SetNoMove(m_sstRootMove);
    m_nPercent = -1;  // nothing of the previous search is shown for this one
    PublishProgress(0);
    for (int nSide = 0; nSide < 2; nSide++) {
        engine.m_pForm[nSide] = nullptr;
        const std::string& name = engine.m_strForm[nSide];
        if (!name.empty() && name != kAllForms)
            engine.m_pForm[nSide] = const_cast<CForm*>(SelectForm(engine.m_FormTable, root, nSide, name));
    }
    // 8.-9.
    LogElapsed(*this, 3);
    m_PV.m_nSize = 0;
    m_TsumePV.m_nSize = 0;
    m_AnalyzePV.m_nSize = 0;
    SpinLock(&m_nIdleLock);
    // All threads except thread 0 start idle, which is the count that SearchTsumeRoot and the
    // splits take from.
    m_nIdleThreads = m_nThreads - 1;
    SpinUnlock(&m_nIdleLock);
    SetNoMove(m_sstExpected);
    // 10.-11.
    const int bInCheck = root.IsOute(1 - root.m_nSide) ? 1 : 0;
    // This must come first: SetTsumeTimeLimit reads m_dTimeLimit for most levels and sets
    // m_nMinLeaf back to 0.
    SetTimeLimit();
    SetTsumeTimeLimit();

    // 12. Header.
    {
        char head[160];
        // The ply shown is the one about to be played, m_nTesu + 1.
        std::snprintf(head, sizeof(head), "第%d手 %s Lv:%d %s", root.m_nTesu + 1, root.m_nSide == 0 ? " 先手 " : " 後手 ",
                      engine.m_nLevel, engine.m_bRandom ? "ランダム " : "");
        std::string line = head;
        // Phase 0 is labelled opening, 2 middle game, and any other value end game.
        line += root.m_nPhase == 0 ? " [序盤]" : (root.m_nPhase == 2 ? " [中盤]" : " [終盤]");
        std::snprintf(head, sizeof(head), "(%d) ", root.m_nProgress);
        line += head;
        if (bInCheck)
            line += "<王手> ";
        line += FormPart(engine.m_pForm[0], root, 0) + FormPart(engine.m_pForm[1], root, 1) + "\r\n";
        OutputLog(line, 0x000000, 4);
    }

    // 13. Book.
    if (m_bAnalyze && root.m_nProgress <= 90 && engine.m_nBookIndex >= 0 && AnalyzeBookMove(*this, engine))
        return RESULT_MOVE;
    m_pBookNode = nullptr;
    // The game book is used only for the combined kind, with the book on, early in the game, and
    // outside analysis.
    if (nKind == SEARCH_NORMAL_TSUME && engine.m_bUseBook && root.m_nProgress <= 90 && !m_bAnalyze &&
        GameBookMove(*this, engine))
        return RESULT_MOVE;

    // 14. Mate search.
    int nResult = RESULT_MOVE;
    bool bMateSearch = false;
    // The pure mate kinds always search for mate; the game kind does so only from progress 160,
    // not in check, and at level 28 or higher.
    if (nKind == SEARCH_TSUME || nKind == SEARCH_TSUME_UKE ||
        (nKind == SEARCH_NORMAL_TSUME && root.m_nProgress >= 160 && !bInCheck && engine.m_nLevel >= 28)) {
        bMateSearch = true;
        OutputLog(nKind == SEARCH_TSUME_UKE ? "＋＋　詰め探索(受け)開始　＋＋\r\n" : "＋＋　詰め探索開始　＋＋\r\n", 0x000000, 4);
        nResult = SearchTsumeRoot();
        // When the mate search runs on thread 1, none of its result is examined here, and the
        // normal search below sets nResult.
        if (nResult != RESULT_TSUME_ON_THREAD) {
            const bool bGame = nKind == SEARCH_NORMAL_TSUME;
            // A finished or timed-out mate search returns its best move only when the score is
            // decisive for the root side; in analysis, a decisive move other than the analysed one
            // sets m_bTsumeMismatch and the normal search still runs.
            if (nResult == 0 || nResult == SCORE_TIMEOUT) {
                if (IsDecisiveFor(m_sstBest.m_nResultScore, engine.m_nRootSide) ||
                    IsDecisiveFor(m_sstBest.m_nScore, engine.m_nRootSide)) {
                    if (!m_bAnalyze || IsSameBookMove(m_sstBest, m_sstAnalyze))
                        return RESULT_MOVE;
                    m_bTsumeMismatch = 1;
                } else if (!bGame) {
                    return RESULT_MOVE;
                }
                nResult = RESULT_MOVE;
            } else if (nResult == SCORE_STOPPED) {
                return SCORE_STOPPED;
            } else if (nResult == RESULT_NO_MOVE) {
                if (!bGame)
                    return RESULT_NO_MOVE;
                nResult = RESULT_MOVE;
            } else if (!bGame) {
                return nResult;
            }
        }
    }

    // 15. Normal search.
    if (nKind == SEARCH_NORMAL || nKind == SEARCH_NORMAL_TSUME) {
        if (bMateSearch) {
            // After a mate search in this call, both mate caches are set to zero depth before the
            // normal search.
            engine.m_CacheTsumeOute.SetZeroDepth();
            engine.m_CacheTsumeUke.SetZeroDepth();
        }
        OutputLog("＋＋　通常探索開始　＋＋\r\n", 0x000000, 5);
        nResult = NormalSearch();
        // A mate search still running on thread 1 is told to end: its answer is no longer wanted, and the
        // search thread is about to stop the additional threads, which waits for it.
        if (m_bTsumeThread.load() && !m_bTsumeThreadDone.load())
            m_bTimeOut.exchange(1);
    }
    // 16.
    if (nResult == RESULT_MOVE)
        FillTreeRoot(m_sstBest);
    return nResult;
}
