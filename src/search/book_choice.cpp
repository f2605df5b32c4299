// The book in the search: whether a game search plays a book move and which, and a minimax over the book
// tree valued by the formation score with noise.
#include "opening/book.h"
#include "search/engine_data.h"
#include "search/search.h"
#include "shared/info_window.h"
#include "shared/utility.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Sentinel for a book move that could not be made cleanly; each level unmakes its own move and
// passes it up unchanged.
constexpr int BOOK_SCORE_ERROR = -100000000;
// Form name compared with each side's chosen strategy; only a side set to it plays from the book.
constexpr const char* ALL_FORMS = "全戦型";

// Clears a move and zeroes both of its scores.
void ClearMove(CSST& sst)
{
    sst.Clear();
    sst.m_nScore = 0;
    sst.m_nResultScore = 0;
}

}  // namespace

// Resets the results and progress before anything else, so every -1 (no book move) leaves a blank
// best move and comment; 0 means m_sstBest, m_strComment and m_bBookMove were set from the chosen
// move.
int CSearch::SelectBookMove(CBookNode* pNode)
{
    CEngineData& engine = *g_pEngineData;
    const CBoard& root = engine.m_Board;
    m_bTimeOut.exchange(0);
    ClearMove(m_sstBest);
    ClearMove(m_sstRootBest);
    ClearMove(m_sstRootMove);
    m_nIteration = 0;
    m_nPercent = 100;
    PublishProgress(0);
    m_strComment.clear();
    if (pNode == nullptr)
        return -1;

    // Counts flagged moves that convert to a move of the root position; with none the book has
    // nothing playable here.
    int nPlayable = 0;
    for (int i = 0; i < pNode->GetCount(); i++) {
        CSST sst;
        const CBookMove* pMove = pNode->GetMove(i);
        if (pMove->m_nFlag != 0 && pMove->ToSST(sst, root))
            nPlayable++;
    }
    if (nPlayable == 0)
        return -1;
    // A side with a chosen strategy never plays from the book.
    if (engine.m_strForm[root.m_nSide & 1] != ALL_FORMS)
        return -1;

    const CBookMove* pChosen;
    if (engine.m_bRandomBook) {
        OutputLog("【定跡選択方式】 ランダム定跡\r\n", 0x000000, 0);
        pChosen = pNode->SelectRandom();
    } else if (engine.m_bRandom) {
        OutputLog("【定跡選択方式】 定跡(1)を優先してランダム\r\n", 0x000000, 0);
        pChosen = pNode->SelectRandomPreferred();
    } else {
        OutputLog("【定跡選択方式】 勝率優先 ※定跡(1)有利\r\n", 0x000000, 0);
        pChosen = pNode->SelectByWinRate();
    }
    CSST sst;
    // The chosen move is converted again; failing that, the node counts as having no book move.
    if (pChosen == nullptr || !pChosen->ToSST(sst, root))
        return -1;
    sst.m_nScore = 0;
    sst.m_nResultScore = 0;
    m_sstBest = sst;

    std::string text;
    sst.GetString(text);
    char line[256];
    std::snprintf(line, sizeof(line), "#定跡手 [定跡%d]:%s\r\n", pChosen->m_nFlag, text.c_str());
    OutputLog(line, 0x000000, 0);
    m_strComment = line;
    m_bBookMove = 1;
    return 0;
}

// Alpha-beta over the book tree from nSide's view: the side to move at each node decides whether
// it maximises, nDepth counts down, and pPV receives the best line found under this node.
int BookAlphaBeta(int nSide, const CForm* pForm, CBookNode* pNode, CBoard* pBoard, int nAlpha, int nBeta, int nDepth,
                  CSSTBase* pPV)
{
    const CEngineData& engine = *g_pEngineData;
    // Leaf value: the formation score with noise of either sign.
    const int nSign = (RandLcg() & 1) ? 1 : -1;
    const int nNoise = RandLcg() % (engine.m_bRandomBook ? 120 : 60);
    const int nLeaf = pBoard->EvalForm(nSide, pForm) + nSign * nNoise;
    if (nDepth <= 0 || pNode == nullptr)
        return nLeaf;

    // The total includes unflagged moves; it is the denominator of the share test below.
    int nTotal = 0;
    bool bAnyBookMove = false;
    for (int i = 0; i < pNode->GetCount(); i++) {
        const CBookMove* pMove = pNode->GetMove(i);
        nTotal += pMove->m_nWin + pMove->m_nLose;
        bAnyBookMove = bAnyBookMove || pMove->m_nFlag != 0;
    }
    if (!bAnyBookMove)
        return nLeaf;

    const bool bMaximise = pBoard->m_nSide == nSide;
    int nBest = bMaximise ? -SCORE_MATE : SCORE_MATE;
    int nResult = 0;
    bool bCut = false;
    CSST best;
    best.Clear();
    // A flag-2 move is skipped without wins or below this share of the games: with 100 games, one
    // played 5 times (0.05) is dropped at 0.08 but kept at 0.04.
    const double dThreshold = engine.m_bRandomBook ? 0.04 : 0.08;
    CBoardUndo undo;
    CSST childStore[SEARCH_PV_MAX];
    CSSTBase childPV(childStore, SEARCH_PV_MAX);

    for (int i = 0; i < pNode->GetCount() && !bCut; i++) {
        const CBookMove* pMove = pNode->GetMove(i);
        const int nGames = pMove->m_nWin + pMove->m_nLose;
        if (pMove->m_nFlag == 0)
            continue;
        if (pMove->m_nFlag == 2 &&
            (pMove->m_nWin == 0 || (nTotal != 0 && static_cast<double>(nGames) / nTotal < dThreshold)))
            continue;
        CSST sst;
        if (!pMove->ToSST(sst, *pBoard)) {
            OutputLog("    BookAlphaBeta(): 指し手変換エラー\r\n", 0x000080, 0);
            continue;
        }
        // The first playable move is the fallback, so a node whose every child scores the worst
        // mate value still returns a move.
        if (!best.IsMove())
            best = sst;

        const int nMover = pBoard->m_nSide;
        undo.ClearLog();
        pBoard->SaveUndo(undo);
        // On an error the board is given back as it was before returning.
        if (pBoard->Move(sst, undo) != 0) {
            pBoard->UnMove(undo, sst);
            OutputLog("AlphaBeta() Move()で王を取ったのでABORTで抜ける", 0x000080, 0);
            return BOOK_SCORE_ERROR;
        }
        if (pBoard->m_bKikiError) {
            pBoard->UnMove(undo, sst);
            OutputLog("AlphaBeta() Move()でエラーが発生したのでABORTで抜ける", 0x000080, 0);
            return BOOK_SCORE_ERROR;
        }
        int v;
        childPV.m_nSize = 0;
        // Such a child is not searched further: SCORE_MATE when the mover is not nSide, else
        // -SCORE_MATE.
        if (pBoard->IsOute(pBoard->m_nSide)) {
            v = nMover != nSide ? SCORE_MATE : -SCORE_MATE;
        } else {
            v = BookAlphaBeta(nSide, pForm, pMove->m_pChild, pBoard, nAlpha, nBeta, nDepth - 1, &childPV);
            if (v == BOOK_SCORE_ERROR) {
                pBoard->UnMove(undo, sst);
                return BOOK_SCORE_ERROR;
            }
        }
        // Only a strict improvement replaces the best, so ties keep the earlier move.
        if (bMaximise ? v > nBest : v < nBest) {
            pPV->Set(&childPV);
            best = sst;
            best.m_nResultScore = static_cast<std::int16_t>(v);
            nBest = v;
        }
        // On a cut the bound is returned instead of nBest; the loop stops at its next test, after
        // the move is unmade.
        if (bMaximise) {
            nAlpha = std::max(nAlpha, v);
            if (nAlpha >= nBeta) {
                nResult = nBeta;
                bCut = true;
            }
        } else {
            nBeta = std::min(nBeta, v);
            if (nBeta <= nAlpha) {
                nResult = nAlpha;
                bCut = true;
            }
        }
        pBoard->UnMove(undo, sst);
    }
    // Every move was skipped or failed to convert, so the node is valued as a leaf.
    if (!best.IsMove())
        return nLeaf;
    pPV->Add(best);
    return bCut ? nResult : nBest;
}
