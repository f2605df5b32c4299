// The horizon of the normal search: whether a node past its nominal depth is searched on with the
// deficit moved into the extension account, or is a leaf; and the leaf evaluation with the threat
// correction and the level's random noise.
#include <cstdlib>

#include "search/alphabeta.h"
#include "search/engine_data.h"
#include "shared/utility.h"

namespace {

// Leaf-noise modulus by level (levels 1..26; entry 0 unused).
constexpr int s_nNoiseModulus[27] = {0,   80,  100, 100, 100, 200, 200, 200, 200, 200, 200, 200, 80, 40,
                                     40,  200, 40,  200, 200, 200, 200, 200, 60,  60,  60,  60,  60};

// Horizon mode by level (entry 0 unused; levels above 25 use 9).
constexpr int s_nHorizonMode[26] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 4, 0, 4, 4, 5, 6, 5, 5, 6, 7, 8};

constexpr int s_nPenaltyThreat = 80;

bool Qualifies(const CSST* pLastSST)
{
    return pLastSST != nullptr && pLastSST->m_nSrcOwner != 255 && pLastSST->m_nStatus != SST_PASS;
}

// Moving the deficit into the extension account.
void MoveDeficit(int& nRestPoint, int& nExtPoint)
{
    nExtPoint -= nRestPoint;
    nRestPoint = 0;
}

// ± (RandLcg mod m): the first draw's low bit chooses the sign (bit 16 of the new state), the second
// gives the magnitude.
int DrawNoise(int nModulus)
{
    const int bPlus = RandLcg() & 1;
    const int r = RandLcg() % nModulus;
    return bPlus ? r : -r;
}

// The last move left a piece the side to move can take for free.
bool IsHanging(const CBoard& board, const CSST& last)
{
    const int side = board.m_nSide;
    return board.m_pKiki[side][last.m_nAfterPos] != 0 && board.m_pKiki[side ^ 1][last.m_nAfterPos] == 0;
}

// The exchange rule: pawn and rook moves around the usual exchange squares.
bool ExchangeRule(const CBoard& board, const CSST* pLastSST)
{
    if (!Qualifies(pLastSST))
        return false;
    const CSST& last = *pLastSST;
    const int mover = last.m_nSrcOwner;
    const int to = last.m_nAfterPos;
    const int nRow = PosRow(to);
    const int nFrontRow = mover == 0 ? 3 : 5;  // 四 for the first player, 六 for the second
    const bool bPawn = last.m_nSrcKind == KIND_FU && !last.m_bSrcNari;
    if (last.m_nSrcKind == KIND_HI && last.m_nGetIndex != NO_INDEX && last.m_nGetKind == KIND_FU && nRow == nFrontRow)
        return true;
    if (!bPawn)
        return false;
    if (!last.IsDrop() && IsHanging(board, last))
        return true;
    if (last.IsDrop() && nRow == nFrontRow)
        return true;
    if (!last.IsDrop() && last.m_nGetIndex != NO_INDEX && last.m_nGetKind == KIND_FU &&
        to == (mover == 0 ? MakePos(8, 6) : MakePos(2, 4)))
        return true;
    if (last.IsDrop() && to == (mover == 0 ? MakePos(8, 7) : MakePos(2, 3)) && board.m_pKiki[0][to] != 0 &&
        board.m_pKiki[1][to] != 0)
        return true;
    return false;
}

void LateRule(const CBoard& board, const CSST* pLastSST, int nPly, int& nRestPoint, int& nExtPoint)
{
    if (nExtPoint > 80 && nPly != 1)
        return;
    if (ExchangeRule(board, pLastSST))
        MoveDeficit(nRestPoint, nExtPoint);
}

// Modes 0 and 1 with an empty account: a hanging piece that just moved (mode 0 rooks and bishops only).
bool HangingPieceRule(const CBoard& board, const CSST* pLastSST, bool bMajorOnly)
{
    if (!Qualifies(pLastSST) || !IsHanging(board, *pLastSST))
        return false;
    return !bMajorOnly || pLastSST->m_nSrcKind == KIND_HI || pLastSST->m_nSrcKind == KIND_KAKU;
}

void ApplyModeRule(CBoard* pBoard, const CSST* pLastSST, int nMode, int nPly, int bInCheck, int& nRestPoint,
                   int& nExtPoint)
{
    const CBoard& board = *pBoard;
    switch (nMode) {
    case 0:
    case 1:
        if (nExtPoint != 0) {
            LateRule(board, pLastSST, nPly, nRestPoint, nExtPoint);
        } else if (HangingPieceRule(board, pLastSST, nMode == 0)) {
            nExtPoint = -nRestPoint;
            nRestPoint = 0;
        } else if (ExchangeRule(board, pLastSST)) {
            MoveDeficit(nRestPoint, nExtPoint);
        }
        break;
    case 2:
        if (bInCheck && nExtPoint == 0) {
            nExtPoint = -nRestPoint;
            nRestPoint = 0;
        } else {
            LateRule(board, pLastSST, nPly, nRestPoint, nExtPoint);
        }
        break;
    case 3:
        if (nExtPoint == 0 && HangingPieceRule(board, pLastSST, false)) {
            nExtPoint = -nRestPoint;
            nRestPoint = 0;
        }
        if (nRestPoint < 0) {
            if (bInCheck && nExtPoint == 0) {
                nExtPoint = -nRestPoint;
                nRestPoint = 0;
            } else {
                LateRule(board, pLastSST, nPly, nRestPoint, nExtPoint);
            }
        }
        break;
    default:
        LateRule(board, pLastSST, nPly, nRestPoint, nExtPoint);
        break;
    }
}

// The budget conditions of a node past its depth with the account E; true: searched on.
bool WithinBudget(CBoard* pBoard, const CSST* pLastSST, int E, int v, int bInCheck, int bThreat, int bHashValid,
                  int bMoverThreatened)
{
    CBoard& board = *pBoard;
    const int side = board.m_nSide;
    const bool bLast = Qualifies(pLastSST);
    const int to = bLast ? pLastSST->m_nAfterPos : 0;
    // Budgets with a half unit are compared doubled so that the test stays in integers.
    const int E2 = 2 * E;
    if (bHashValid && E < 4 * v)
        return true;
    if (bInCheck && E < 4 * v)
        return true;
    if (bLast && pLastSST->m_nGetIndex != NO_INDEX && E < 2 * v)
        return true;
    if (side == g_pEngineData->m_nRootSide && E2 < 3 * v)
        return true;
    if (bLast && board.m_pKiki[side][to] != 0)
        if (board.m_pKiki[side ^ 1][to] == 0 ? E < 5 * v : E < 2 * v)
            return true;
    if (bMoverThreatened && E2 < 3 * v)
        return true;
    if (bThreat && E < 2 * v)
        return true;
    if (bLast && E < v) {
        const int king = board.m_nOuIndex[side] != NO_INDEX ? board.m_Koma[board.m_nOuIndex[side]].m_nPos : -1;
        const int d = king >= 0 ? std::abs(to - king) : 0;
        if (d == 1 || d == 16 || d == 17 || d == 18)
            return true;
    }
    // The board tests below only read the position (the mate test makes and unmakes its candidates, the
    // exchange value fills the board's own cache), so their order changes the cost, never the answer:
    // capture threats come first as the test that most often answers yes.
    if (2 * E < 5 * v && (board.HasCaptureThreat(side, 0) || board.HasCaptureThreat(side ^ 1, E2 >= 3 * v)))
        return true;
    if (E < 2 * v && board.HasWeakSquareNearKing())
        return true;
    if (E < 2 * v && bLast && board.IsKeimaFork(pLastSST->m_nSrcIndex))
        return true;
    if (2 * E < 5 * v && board.CanPromoteNext())
        return true;
    if (E < 2 * v) {
        CSST mate;
        if (board.FindMate1Ply(side ^ 1, mate))
            return true;
    }
    if (E < 3 * v && board.HasKingAttackSquare())
        return true;
    if (2 * E < 7 * v && bLast && board.HasThreatOnBetterPiece(pLastSST->m_nSrcIndex))
        return true;
    if (E < 2 * v && std::abs(board.CalcExchangeValue(side, nullptr)) > 300)
        return true;
    return false;
}

}  // namespace

int GetHorizonMode(int nLevel, int nProgress)
{
    if (nLevel >= 7 && nProgress <= 90)
        return 9;
    if (nLevel < 1)
        return 0;
    return nLevel <= 25 ? s_nHorizonMode[nLevel] : 9;
}

int CalcExtensionUnit(int nProgress, int nPly, int bPvNode, int bParentPv, int bFirstRootMove, int nMode)
{
    const int p = nProgress;
    int v;
    if (p < 80) {
        const int n = 8 - p / 10;
        v = 16 + (n < 5 ? n : 5);
    } else if (p <= 180) {
        v = 16;
    } else {
        const int n = (p - 180) / 6;
        v = 16 + (n < 4 ? n : 4);
    }
    const int nShallow = (12 - nPly) / 2;
    v += nShallow > 0 ? nShallow : 0;
    if (bPvNode)
        v *= 6;
    else if (bParentPv)
        v *= 3;
    else if (bFirstRootMove)
        v = static_cast<int>(v * 1.2);
    if (nPly >= 2 && p >= 60) {
        if (nMode <= 4)
            v = 1;
        else if (nMode == 5)
            v = 4;
        else if (nMode == 6)
            v = 8;
        else if (nMode == 7)
            v = v / 2;
        else if (nMode == 8)
            v = static_cast<int>(v * 0.75);
    }
    return v;
}

int CheckHorizon(CBoard* pBoard, const CSST* pLastSST, int& nRestPoint, int& nExtPoint, int& nExtUnit, int nPly,
                 int bInCheck, int bThreat, int bHashValid, int bPassPass, int bMoverThreatened, int bFirstRootMove,
                 int bPvNode, int bParentPv, int bAnalyze)
{
    nExtUnit = 16;
    const int nProgress = pBoard->m_nProgress;
    const int nMode = GetHorizonMode(g_pEngineData->m_nLevel, nProgress);
    if (nRestPoint < 0 && nExtPoint == 0 && nProgress <= 30 && nPly <= 1) {
        nExtPoint = -nRestPoint;
        nRestPoint = 0;
    }
    if (nRestPoint < 0)
        ApplyModeRule(pBoard, pLastSST, nMode, nPly, bInCheck, nRestPoint, nExtPoint);
    if (nRestPoint < 0) {
        if (!(bAnalyze || nMode >= 4) || bPassPass)
            return 1;
        const int v = CalcExtensionUnit(nProgress, nPly, bPvNode, bParentPv, bFirstRootMove, nMode);
        nExtUnit = v;
        const int E = nExtPoint - nRestPoint;
        if (!WithinBudget(pBoard, pLastSST, E, v, bInCheck, bThreat, bHashValid, bMoverThreatened))
            return 1;
        nExtPoint = E;
        nRestPoint = 0;
    }
    return nPly >= 48 || bPassPass ? 1 : 0;
}

void CountLeaf(CSearchData* pData, int nPly)
{
    CSearchData::AddLeaves(pData->m_nLeaf, 1);
    if (pData->m_nMaxPly < nPly)
        pData->m_nMaxPly = nPly;
    pData->m_nLeafPlySum += nPly;
}

int EvaluateLeaf(CSearchThread* pThread, CBoard* pBoard, int nPly, int nEvalOffset, int bThreat)
{
    CEngineData& engine = *g_pEngineData;
    CountLeaf(pThread->m_pSearchData, nPly);
    int w = pBoard->Evaluate(engine.m_pForm[0], engine.m_pForm[1], 0) + nEvalOffset;
    if (bThreat)
        w += pBoard->m_nSide == 0 ? -s_nPenaltyThreat : s_nPenaltyThreat;
    if (engine.m_bRandom && w >= -(SCORE_DECISIVE - 1) && w <= SCORE_DECISIVE - 1) {
        const int nLevel = engine.m_nLevel;
        if (nLevel >= 1 && nLevel <= 26 && engine.m_pForm[0] == nullptr && engine.m_pForm[1] == nullptr)
            w += DrawNoise(s_nNoiseModulus[nLevel]);
        else if (pBoard->m_nProgress < 90)
            w += DrawNoise(60);
    }
    return w;
}

int EvaluateNoMove(CBoard* pBoard, int nEvalOffset, int bThreat)
{
    CEngineData& engine = *g_pEngineData;
    int w = pBoard->Evaluate(engine.m_pForm[0], engine.m_pForm[1], 0) + nEvalOffset;
    if (bThreat)
        w += pBoard->m_nSide == 0 ? -s_nPenaltyThreat : s_nPenaltyThreat;
    if (engine.m_bRandom && pBoard->m_nPhase == 0)
        w += DrawNoise(60);
    return w;
}
