// Two parts of the move-ordering value: the exchange estimate (what the move wins or loses on its
// destination when the opponent answers with the best capture sequence there) and the attack value (what
// the moved piece attacks from its destination, and what the move uncovers). Both read the attack tables
// of the position before the move and never change it.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>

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
    const int from = m.m_nSrcPos;
    const int nMover = m.m_nSrcIndex;
    const int bPromotes = m.m_bAfterNari;

    // Only the entries of listed attackers are set and read.
    int nPinLoss[KOMA_MAX];
    int nPinKoma[KOMA_MAX];
    CAttackerList list[2];
    auto addAttackers = [&](int side) __attribute__((always_inline)) {
        const int n = Attackers(board, side, to);
        for (int i = 0; i < n; i++) {
            const int a = Attacker(board, side, to, i);
            if (a == nMover)
                continue;
            nPinLoss[a] = PinLoss(board, a, to, bPromotes, &nPinKoma[a]);
            const int key = nPinLoss[a] + AttackerWorth(board, a) + (Code(board, a, to) >= KIKI_XRAY ? kXRayKey : 0);
            list[side].Add(a, key);
        }
    };
    // The opponent's capturers first: without one the move keeps v, and the own list is not needed.
    addAttackers(o);
    // Enemy sliders whose line the move opens through its source onto the destination.
    if (from != POS_HAND && Slide(board, o, from) > 0) {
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
    addAttackers(s);
    // A list of one is in order already; a list of two needs at most a swap (what SortByKey does).
    for (CAttackerList& l : list) {
        if (l.m_nNum == 2) {
            if (l.m_nKey[1] < l.m_nKey[0]) {
                std::swap(l.m_nId[0], l.m_nId[1]);
                std::swap(l.m_nKey[0], l.m_nKey[1]);
            }
        } else if (l.m_nNum > 2) {
            SortByKey(l.m_nId, l.m_nKey, l.m_nNum);
        }
    }
    return board.CalcExchangeSequence(o, v, to, nMover, list[0].m_nNum, list[1].m_nNum, list[0].m_nId,
                                      list[1].m_nId, 0, 0, nPinLoss, nPinKoma);
}

namespace {

// The running sums of the attack value.
struct CAttackSums {
    double m_dOwn = 0;  // own pieces defended
    int m_nDisc = 0;    // enemy pieces hit by an uncovered own slider (whole values only)
    // The enemy targets' values (never negative): how many, the largest and the largest of the others
    // (the second largest, equal to the largest when that comes twice). Only these two values are read.
    int m_nTargetNum = 0;
    int m_nTargetBest = 0;
    int m_nTargetNext = 0;
    int m_nWeight = 0;   // square weights of the analysis
    bool m_bE1 = false;  // the enemy king attacks a new square
    bool m_bE2 = false;  // ... that the mover attacks as well
    bool m_bZ2 = false;  // a safe promotion square is reached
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

// Values by piece code without owner: board value V and swing value S.
inline int CodeV(int c) { return g_nKomaValue[c & 15]; }
inline int CodeS(int c) { return g_nKomaValue[c & 15] + g_nKomaValue[c & 7]; }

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

// The moved piece's view of its destination, for one side and one piece code (the kind with the
// promoted bit set when the piece stands promoted after the move): every test of the piece itself is
// settled at compile time, and the sums stay in registers.
template <int kSide, int kCode>
struct CAttackWalk {
    static constexpr int s = kSide;
    static constexpr int o = kSide ^ 1;
    static constexpr int kind = kCode & 7;
    static constexpr bool bPromoted = kCode >= 8;
    static constexpr bool bPawnOrLance = kind == KIND_FU || kind == KIND_KYO;
    static constexpr bool bCanPromoteLater = !bPromoted && kind != KIND_OU && kind != KIND_KIN;
    static constexpr bool bKnight = kind == KIND_KEI && !bPromoted;
    static constexpr int nSlide = kWalkDirs.m_nSlideNum[kCode];
    static constexpr int nDir = kWalkDirs.m_nNum[kCode];

    const CBoard& b;
    int from, to;
    int W;             // the mover's swing value
    bool Z;            // an unpromoted arrival in the zone
    bool bBigInZone;   // ... of a rook, bishop or silver (any safe square counts)
    const std::uint8_t* pOldCode;   // the mover's attacks before the move
    const std::uint8_t* pPrevCode;  // the previous move's piece's attacks (zeros unless given)
    const std::uint8_t* pKingCode;  // the enemy king's attacks (zeros without that king; unread for a king)
    const std::uint8_t* pCountS;
    const std::uint8_t* pCountO;
    const int* pWeight;             // the analysis' square weights (zeros when not analysed)
    CAttackSums sum;

    CAttackWalk(const CSST& m, const CBoard& board, const COrderingNode& node)
        : b(board),
          from(m.m_nSrcPos),
          to(m.m_nAfterPos),
          W(S(kind, bPromoted)),
          Z(!bPromoted && InZone(s, m.m_nAfterPos)),
          bBigInZone(Z && (kind == KIND_HI || kind == KIND_KAKU || kind == KIND_GIN)),
          pOldCode(board.m_pKomaKiki[m.m_nSrcIndex]),
          pPrevCode(node.m_pPrevCode),
          pKingCode(node.m_pEnemyKingCode[s]),
          pCountS(board.m_pKiki[s]),
          pCountO(board.m_pKiki[o]),
          pWeight(node.m_pSquareWeight)
    {
    }

    // One square the piece attacks from its destination that it did not attack before the move.
    template <bool bSlideLine>
    [[gnu::always_inline]] void NewSquare(int q)
    {
        const int cs = pCountS[q];
        const int co = pCountO[q];
        sum.m_nWeight += pWeight[q];
        if constexpr (kind != KIND_OU) {
            const bool bKing = pKingCode[q] != 0;
            sum.m_bE1 |= bKing;
            sum.m_bE2 |= bKing & (cs > 0);
        }
        if constexpr (bCanPromoteLater) {
            const bool bSafe = bPawnOrLance ? co <= cs : co == 0;
            sum.m_bZ2 |= bSafe & (bBigInZone | InZone(s, q));
        }
        if constexpr (bKnight)
            if (co == 0)
                KnightFollowUp(q);
        if (b.Board[q] >= SQ_EMPTY || q == from)
            return;
        const int c = b.BoardInfo[q];
        if ((c >> 4) == s) {
            if ((c & 7) == KIND_OU)
                return;
            double u = CodeV(c);
            if (co <= cs)
                u = (co == 0 || kind == KIND_FU) ? 0 : u * 0.4;
            if (pPrevCode[q] != 0)
                u *= 1.3;
            sum.m_dOwn += u;
            return;
        }
        const int w = (kind == KIND_HI && bSlideLine) ? CodeV(c) : CodeS(c);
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
        const int mv = CodeV(b.BoardInfo[q2]);
        if (mv > W)
            sum.AddTarget(static_cast<int>((mv - W) * 0.8));
    }

    template <int off>
    [[gnu::always_inline]] void Slides()
    {
        for (int q = to + off;; q += off) {
            const int x = b.Board[q];
            if (x == SQ_WALL)
                return;
            const bool bOccupied = x < SQ_EMPTY && q != from;
            if (pOldCode[q] != 0) {
                if (bOccupied)
                    return;
                continue;
            }
            NewSquare<true>(q);
            if (!bOccupied)
                continue;
            // A lance looks on through an own unpromoted lance.
            if (!(kind == KIND_KYO && b.BoardInfo[q] == MakeKomaCode(s, 0, KIND_KYO)))
                return;
        }
    }

    template <int off>
    [[gnu::always_inline]] void Step()
    {
        const int q = to + off;
        if (b.Board[q] == SQ_WALL || pOldCode[q] != 0)
            return;
        NewSquare<false>(q);
    }

    // Slides first, then steps, each in direction order.
    template <std::size_t... I>
    [[gnu::always_inline]] void WalkAll(std::index_sequence<I...>)
    {
        ((I < nSlide ? Slides<kWalkDirs.m_nOff[s][kCode][I]>() : Step<kWalkDirs.m_nOff[s][kCode][I]>()), ...);
    }

    // Own sliders behind the source whose line the move opens.
    void Discovered()
    {
        if (from == POS_HAND || Slide(b, s, from) == 0)
            return;
        const int n = Attackers(b, s, from);
        for (int i = 0; i < n; i++) {
            const int p = Attacker(b, s, from, i);
            const int c = Code(b, p, from);
            if (!IsSlideCode(c) || Code(b, p, to) == c)
                continue;
            const int off = Off(s, c - KIKI_SLIDE);
            const int sp = PieceS(b, p);
            for (int q = from + off; !IsWall(b, q) && q != to; q += off) {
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
                        if (pPrevCode[q] != 0)
                            u *= 1.3;
                        sum.m_dOwn += u;
                    }
                    break;
                }
                const int w = S(k.m_nKind, k.m_bNari);
                if (co > 0) {
                    if (w > sp)
                        sum.m_nDisc += w - sp;
                } else {
                    sum.m_nDisc += w;
                    if (!k.m_bNari && InZone(s, q))
                        sum.m_nDisc += G(kind);
                }
                break;
            }
        }
    }
};

// The detail text of the attack value's parts.
[[gnu::noinline, gnu::cold]] void AttackDetail(double dOwn, double dEnemy, double dPromote, int nKing, int nWeight,
                                               double dDisc, double k, std::string* pDetail)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, "(自駒:%2.0f 敵駒:%2.0f 成:%2.0f 敵飛利:%2.0f 敵玉周利:%2d 良利:%2d 利T:%2d 飛利:%2.0f)",
                  dOwn * k, dEnemy * k, dPromote * k, 0.0, nKing, 0, nWeight, dDisc * k);
    *pDetail = buf;
}

// The attack value from the walk's sums; the detail text only when asked for.
[[gnu::always_inline]] inline int AttackValue(const CAttackSums& sum, int kind, bool bDrop, bool Z, int h,
                                              const COrderingNode& node, std::string* pDetail)
{
    const double k = node.m_dK;
    const double dOwn = std::min(0.7 * sum.m_dOwn, 16.0);
    double dEnemy = 0;
    if (sum.m_nTargetNum == 1)
        dEnemy = std::min(0.4 * sum.m_nTargetBest, 12.0);
    else if (sum.m_nTargetNum >= 2)
        dEnemy = std::min(0.4 * sum.m_nTargetBest + 0.7 * sum.m_nTargetNext, 40.0);
    double dPromote = 0;
    if (sum.m_bZ2)
        dPromote = G(kind) * (bDrop ? (Z ? 1.5 : 1.3) : 0.9);
    const int nKing = sum.m_bE1 ? (sum.m_bE2 ? node.m_nKingAttack30 : node.m_nKingAttack8) : 0;
    const int nWeight = sum.m_nWeight != 0 ? static_cast<int>(node.m_dWeightScale * sum.m_nWeight) : 0;
    int r = static_cast<int>((dOwn + dEnemy + dPromote) * k + 0.5) + nWeight;
    if (h < 0)
        r = static_cast<int>(0.6 * r);
    const double dDisc = sum.m_nDisc;
    const int result = r + static_cast<int>(dDisc * k) + nKing;
    if (pDetail != nullptr)
        AttackDetail(dOwn, dEnemy, dPromote, nKing, nWeight, dDisc, k, pDetail);
    return result;
}

template <int kSide, int kCode>
int AttackScoreOf(const CSST& m, const CBoard& board, int h, const COrderingNode& node, std::string* pDetail)
{
    using CWalk = CAttackWalk<kSide, kCode>;
    CWalk walk(m, board, node);
    walk.WalkAll(std::make_index_sequence<CWalk::nDir>{});
    walk.Discovered();
    return AttackValue(walk.sum, CWalk::kind, m.m_nSrcPos == POS_HAND, walk.Z, h, node, pDetail);
}

template <std::size_t... I>
constexpr std::array<FAttackScore, 32> MakeAttackScores(std::index_sequence<I...>)
{
    return {&AttackScoreOf<static_cast<int>(I / 16), static_cast<int>(I % 16)>...};
}

}  // namespace

const std::array<FAttackScore, 32> ordering::g_AttackScoreByCode = MakeAttackScores(std::make_index_sequence<32>{});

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
    return g_AttackScoreByCode[AttackScoreIndex(m)](m, board, h, node, pDetail);
}
