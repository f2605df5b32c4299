// Two parts of the move-ordering value: the exchange estimate (what the move wins or loses on its
// destination when the opponent answers with the best capture sequence there) and the attack value (what
// the moved piece attacks from its destination, and what the move uncovers). Both read the attack tables
// of the position before the move and never change it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "search/ordering.h"
#include "search/ordering_util.h"

using namespace ordering;

namespace {

constexpr int kXRayKey = 10000;

// Worth of an attacker for the order of captures: board value plus single hand value, halved for a king.
int AttackerWorth(const CBoard& b, int idx)
{
    const CKoma& k = b.m_Koma[idx];
    const int w = V(k.m_nKind, k.m_bNari) + V1(k.m_nKind);
    return k.m_nKind == KIND_OU ? w / 2 : w;
}

// The side's attacker list of one square with pin losses, ready for CBoard::CalcExchangeSequence.
struct CAttackerList {
    int m_nId[KOMA_MAX];
    int m_nKey[KOMA_MAX];
    int m_nNum = 0;
    void Add(int idx, int key)
    {
        if (m_nNum < KOMA_MAX) {
            m_nId[m_nNum] = idx;
            m_nKey[m_nNum] = key;
            m_nNum++;
        }
    }
};

// The slider b's line runs on from `from` through empty squares to `to` (to itself not tested).
bool LineReaches(const CBoard& b, int from, int to, int offset)
{
    for (int q = from + offset, n = 0; n < 9; q += offset, n++) {
        if (q == to)
            return true;
        if (!IsEmpty(b, q))
            return false;
    }
    return false;
}

}  // namespace

int CSST::CalcExchange(CBoard& board) const
{
    return ExchangeEstimate(*this, board);
}

int ordering::ContestedExchange(const CSST& m, CBoard& board, int v)
{
    const int s = m.m_nSrcOwner & 1;
    const int o = s ^ 1;
    const int to = m.m_nAfterPos;
    const bool bDrop = m.m_nSrcPos == POS_HAND;
    const int nMover = m.m_nSrcIndex;
    const int bPromotes = m.m_bAfterNari;
    const bool bSliderBehind = !bDrop && Slide(board, o, m.m_nSrcPos) > 0;

    // Only the entries of listed attackers are set and read.
    int nPinLoss[KOMA_MAX];
    int nPinKoma[KOMA_MAX];
    CAttackerList list[2];
    for (int side = 0; side < 2; side++) {
        const int n = Attackers(board, side, to);
        for (int i = 0; i < n; i++) {
            const int a = Attacker(board, side, to, i);
            if (a == nMover)
                continue;
            nPinLoss[a] = PinLoss(board, a, to, bPromotes, &nPinKoma[a]);
            const int key = nPinLoss[a] + AttackerWorth(board, a) + (Code(board, a, to) >= KIKI_XRAY ? kXRayKey : 0);
            list[side].Add(a, key);
        }
    }
    // Enemy sliders whose line the move opens through its source onto the destination.
    if (bSliderBehind) {
        const int from = m.m_nSrcPos;
        const int n = Attackers(board, o, from);
        for (int i = 0; i < n; i++) {
            const int b = Attacker(board, o, from, i);
            const int c = Code(board, b, from);
            if (!IsSlideCode(c) || !LineReaches(board, from, to, Off(o, c - KIKI_SLIDE)))
                continue;
            nPinLoss[b] = PinLoss(board, b, to, bPromotes, &nPinKoma[b]);
            list[o].Add(b, AttackerWorth(board, b) + nPinLoss[b]);
        }
    }
    if (list[o].m_nNum == 0)
        return v;
    // A list of one is in order already.
    for (CAttackerList& l : list)
        if (l.m_nNum >= 2)
            SortByKey(l.m_nId, l.m_nKey, l.m_nNum);
    return board.CalcExchangeSequence(o, v, to, nMover, list[0].m_nNum, list[1].m_nNum, list[0].m_nId,
                                      list[1].m_nId, 0, 0, nPinLoss, nPinKoma);
}

namespace {

// The running sums of the attack value.
struct CAttackSums {
    double m_dOwn = 0;      // own pieces defended
    double m_dDisc = 0;     // enemy pieces hit by an uncovered own slider
    // The enemy targets' values (never negative): how many, the largest and the largest of the others
    // (the second largest, equal to the largest when that comes twice). Only these two values are read.
    int m_nTargetNum = 0;
    int m_nTargetBest = 0;
    int m_nTargetNext = 0;
    int m_nWeight = 0;      // square weights of the analysis
    bool m_bE1 = false;     // the enemy king attacks a new square
    bool m_bE2 = false;     // ... that the mover attacks as well
    bool m_bZ2 = false;     // a safe promotion square is reached
    void AddTarget(int w)
    {
        if (m_nTargetNum == 0 || w > m_nTargetBest) {
            m_nTargetNext = m_nTargetBest;
            m_nTargetBest = w;
        } else if (w > m_nTargetNext) {
            m_nTargetNext = w;
        }
        m_nTargetNum++;
    }
};

// Rows of zeros that stand in for the attack row of a missing previous move or enemy king and for the
// square weights of a position not analysed, so that the walk reads them without a test.
constexpr std::uint8_t kNoCode[BOARD_SIZE] = {};
constexpr int kNoWeight[256] = {};

// The moved piece's view of its destination.
struct CAttackWalk {
    const CBoard& b;
    const CSST& m;
    const std::uint8_t* pPrevCode;  // the previous move's piece's attacks (zeros unless given)
    const int* pWeight;             // the analysis' square weights (zeros when not analysed)
    int s, o, kind, W;
    bool bPromoted, Z, bPawnOrLance, bCanPromoteLater;
    int nEnemyKing;  // piece index of the opponent's king, or -1
    CAttackSums& sum;
    // Rows read for every square: the mover's attacks before the move, the enemy king's attacks (zeros
    // for a king move or without an enemy king) and both sides' attack counts.
    const std::uint8_t* pOldCode = nullptr;
    const std::uint8_t* pKingCode = nullptr;
    const std::uint8_t* pCountS = nullptr;
    const std::uint8_t* pCountO = nullptr;
    // Tests of the mover that are the same for every square: an unpromoted knight (it looks for a second
    // jump), and a rook, bishop or silver on an unpromoted arrival in the zone (any safe square counts).
    bool bKnight = false;
    bool bBigInZone = false;

    bool PrevAttacks(int q) const { return pPrevCode[q] != 0; }

    // One square the piece attacks from its destination that it did not attack before the move.
    [[gnu::always_inline]] void NewSquare(int q, bool bSlideLine)
    {
        const int cs = pCountS[q];
        const int co = pCountO[q];
        sum.m_nWeight += pWeight[q];
        if (pKingCode[q] != 0) {
            sum.m_bE1 = true;
            if (cs > 0)
                sum.m_bE2 = true;
        }
        if (bCanPromoteLater) {
            const bool bSafe = bPawnOrLance ? co <= cs : co == 0;
            if (bSafe && (bBigInZone || InZone(s, q)))
                sum.m_bZ2 = true;
        }
        if (bKnight && co == 0)
            KnightFollowUp(q);
        if (!HasPiece(b, q) || q == m.m_nSrcPos)
            return;
        const int idx = b.Board[q];
        const CKoma& k = b.m_Koma[idx];
        if (k.m_nOwner == s) {
            if (k.m_nKind == KIND_OU)
                return;
            double u = V(k.m_nKind, k.m_bNari);
            if (co <= cs)
                u = (co == 0 || kind == KIND_FU) ? 0 : u * 0.4;
            if (PrevAttacks(q))
                u *= 1.3;
            sum.m_dOwn += u;
            return;
        }
        const int w = (kind == KIND_HI && bSlideLine) ? V(k.m_nKind, k.m_bNari) : S(k.m_nKind, k.m_bNari);
        const bool bDefended = bPawnOrLance ? (co > 0 && cs < co) : co > 0;
        if (!bDefended)
            sum.AddTarget(w);
        else if (w > W)
            sum.AddTarget(w - W);
    }

    // An unpromoted knight's second jump: a valuable enemy piece one further jump away toward the
    // ninth file.
    void KnightFollowUp(int q)
    {
        const int q2 = q + (s == 0 ? -35 : 35);
        if (q2 < 0 || q2 >= BOARD_SIZE || !IsPieceOf(b, o, q2))
            return;
        const int mv = PieceV(b, b.Board[q2]);
        if (mv > W)
            sum.AddTarget(static_cast<int>((mv - W) * 0.8));
    }

    void Slides(int off)
    {
        for (int q = m.m_nAfterPos + off; !IsWall(b, q); q += off) {
            const bool bOccupied = HasPiece(b, q) && q != m.m_nSrcPos;
            if (pOldCode[q] != 0) {
                if (bOccupied)
                    return;
                continue;
            }
            NewSquare(q, true);
            if (!bOccupied)
                continue;
            // A lance looks on through an own unpromoted lance.
            const int c = b.BoardInfo[q];
            if (!(kind == KIND_KYO && c == MakeKomaCode(s, 0, KIND_KYO)))
                return;
        }
    }

    void Step(int off)
    {
        const int q = m.m_nAfterPos + off;
        if (IsWall(b, q) || pOldCode[q] != 0)
            return;
        NewSquare(q, false);
    }

    // Own sliders behind the source whose line the move opens.
    void Discovered()
    {
        const int from = m.m_nSrcPos;
        if (m.m_nSrcPos == POS_HAND || Slide(b, s, from) == 0)
            return;
        const int n = Attackers(b, s, from);
        for (int i = 0; i < n; i++) {
            const int p = Attacker(b, s, from, i);
            const int c = Code(b, p, from);
            if (!IsSlideCode(c) || Code(b, p, m.m_nAfterPos) == c)
                continue;
            const int off = Off(s, c - KIKI_SLIDE);
            const int sp = PieceS(b, p);
            for (int q = from + off; !IsWall(b, q) && q != m.m_nAfterPos; q += off) {
                sum.m_nWeight += pWeight[q];
                if (IsEmpty(b, q))
                    continue;
                const CKoma& k = b.m_Koma[b.Board[q]];
                const int cs = Count(b, s, q);
                const int co = Count(b, o, q);
                if (k.m_nOwner == s) {
                    if (k.m_nKind != KIND_OU) {
                        double u = V(k.m_nKind, k.m_bNari);
                        if (co <= cs)
                            u = co == 0 ? 2.0 : u * 0.2;
                        if (PrevAttacks(q))
                            u *= 1.3;
                        sum.m_dOwn += u;
                    }
                    break;
                }
                const int w = S(k.m_nKind, k.m_bNari);
                if (co > 0) {
                    if (w > sp)
                        sum.m_dDisc += w - sp;
                } else {
                    sum.m_dDisc += w;
                    if (!k.m_bNari && InZone(s, q))
                        sum.m_dDisc += G(kind);
                }
                break;
            }
        }
    }
};

// Each side's offsets of a code's slide directions, then of its step directions, each in direction order.
struct CWalkDirs {
    std::int8_t m_nOff[2][16][DIR_NUM];
    std::uint8_t m_nSlideNum[16];
    std::uint8_t m_nNum[16];
};
constexpr CWalkDirs MakeWalkDirs()
{
    CWalkDirs r{};
    for (int c = 0; c < 16; c++) {
        int n = 0;
        for (int type : {MOVE_SLIDE, MOVE_STEP}) {
            for (int d = 0; d < DIR_NUM; d++) {
                if (g_nMoveType[c][d] != type)
                    continue;
                r.m_nOff[0][c][n] = static_cast<std::int8_t>(g_nDirOffset[d]);
                r.m_nOff[1][c][n] = static_cast<std::int8_t>(-g_nDirOffset[d]);
                n++;
            }
            if (type == MOVE_SLIDE)
                r.m_nSlideNum[c] = static_cast<std::uint8_t>(n);
        }
        r.m_nNum[c] = static_cast<std::uint8_t>(n);
    }
    return r;
}
constexpr CWalkDirs kWalkDirs = MakeWalkDirs();

}  // namespace

int CSST::CalcAttackScore(CBoard& board, int h, const CSST* pPrev, double k, const COrderingAnalysis* pAnalysis,
                          int nProgress, std::string* pDetail) const
{
    COrderingNode node;
    node.SetForAttack(board, pPrev, k, pAnalysis, nProgress);
    return AttackScore(*this, board, h, node, pDetail);
}

int ordering::AttackScore(const CSST& m, const CBoard& board, int h, const COrderingNode& node, std::string* pDetail)
{
    if (m.m_nStatus == SST_PASS) {
        if (pDetail != nullptr)
            *pDetail = "( 0" + std::string(51, ' ') + ")";
        return 0;
    }
    const int s = m.m_nSrcOwner & 1;
    const int o = s ^ 1;
    const int kind = m.m_nSrcKind;
    const bool bPromoted = m.m_bSrcNari || m.m_bAfterNari;
    const double k = node.m_dK;
    CAttackSums sum;
    const bool bZone = InZone(s, m.m_nAfterPos);
    CAttackWalk walk{board,
                     m,
                     node.m_pPrev != nullptr ? board.m_pKomaKiki[node.m_pPrev->m_nSrcIndex] : kNoCode,
                     node.m_pA != nullptr ? node.m_pA->m_nSquareWeight : kNoWeight,
                     s,
                     o,
                     kind,
                     S(kind, bPromoted),
                     bPromoted,
                     !bPromoted && bZone,
                     kind == KIND_FU || kind == KIND_KYO,
                     !bPromoted && kind != KIND_OU && kind != KIND_KIN,
                     node.m_nKingIndex[o],
                     sum};
    walk.pOldCode = board.m_pKomaKiki[m.m_nSrcIndex];
    walk.pKingCode = kind != KIND_OU && node.m_nKingIndex[o] >= 0 ? board.m_pKomaKiki[node.m_nKingIndex[o]] : kNoCode;
    walk.pCountS = board.m_pKiki[s];
    walk.pCountO = board.m_pKiki[o];
    walk.bKnight = kind == KIND_KEI && !bPromoted;
    walk.bBigInZone = walk.Z && (kind == KIND_HI || kind == KIND_KAKU || kind == KIND_GIN);

    // Slides first, then steps, each in direction order.
    const int code = (bPromoted ? 8 : 0) | kind;
    const std::int8_t* pOff = kWalkDirs.m_nOff[s][code];
    const int nSlide = kWalkDirs.m_nSlideNum[code];
    const int nDir = kWalkDirs.m_nNum[code];
    for (int i = 0; i < nSlide; i++)
        walk.Slides(pOff[i]);
    for (int i = nSlide; i < nDir; i++)
        walk.Step(pOff[i]);
    walk.Discovered();

    const double dOwn = std::min(0.7 * sum.m_dOwn, 16.0);
    double dEnemy = 0;
    if (sum.m_nTargetNum == 1)
        dEnemy = std::min(0.4 * sum.m_nTargetBest, 12.0);
    else if (sum.m_nTargetNum >= 2)
        dEnemy = std::min(0.4 * sum.m_nTargetBest + 0.7 * sum.m_nTargetNext, 40.0);
    double dPromote = 0;
    if (sum.m_bZ2) {
        const bool bDrop = m.m_nSrcPos == POS_HAND;
        dPromote = G(kind) * (bDrop ? (walk.Z ? 1.5 : 1.3) : 0.9);
    }
    const int nKing = sum.m_bE1 ? (sum.m_bE2 ? node.m_nKingAttack30 : node.m_nKingAttack8) : 0;
    const int nWeight = sum.m_nWeight != 0 ? static_cast<int>(node.m_dWeightScale * sum.m_nWeight) : 0;
    int r = static_cast<int>((dOwn + dEnemy + dPromote) * k + 0.5) + nWeight;
    if (h < 0)
        r = static_cast<int>(0.6 * r);
    const int result = r + static_cast<int>(sum.m_dDisc * k) + nKing;

    if (pDetail != nullptr) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "(自駒:%2.0f 敵駒:%2.0f 成:%2.0f 敵飛利:%2.0f 敵玉周利:%2d 良利:%2d 利T:%2d 飛利:%2.0f)",
                      dOwn * k, dEnemy * k, dPromote * k, 0.0, nKing, 0, nWeight, sum.m_dDisc * k);
        *pDetail = buf;
    }
    return result;
}
