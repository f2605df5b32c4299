// Position analysis for the move ordering: from the side to move's point of view, the pieces giving
// check, the piece the opponent threatens to win and its attackers, both kings' safety, the enemy pieces
// around the own king, the opponent's castle, and a table of square weights marking squares worth moving
// to. Only reads the board (the exchange routine fills its cache); every step is a bounded walk.
#include <bit>
#include <cstdio>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"
#include "board/movegen.h"
#include "eval/form.h"
#include "eval/position_analysis.h"
#include "shared/info_window.h"

using namespace movegen;

namespace {

constexpr int LIST_MAX = 40;
constexpr int PROGRESS_FULL = 180;  // progress from which the analysis treats the game as an end game
constexpr int PROGRESS_OPENING_END = 120;

constexpr int s_nNeighbour[8] = {-18, -17, -16, -1, 1, 16, 17, 18};

// Base weights of the 5 x 5 squares around the enemy king: rows from two ahead of it (in its owner's
// frame) to two behind, columns -2..+2.
constexpr int s_nKingAreaWeight[5][5] = {
    {2, 3, 4, 3, 2},
    {4, 9, 10, 9, 4},
    {3, 8, 0, 8, 3},
    {2, 6, 4, 6, 2},
    {1, 1, 2, 1, 1},
};

inline int OwnRowOf(int side, int pos) { return side == 0 ? PosRow(pos) : 8 - PosRow(pos); }
inline bool IsFree(const CBoard& b, int pos) { return b.Board[pos] == SQ_EMPTY; }
inline bool Listed(const int* pList, int n, int value)
{
    for (int i = 0; i < n; i++)
        if (pList[i] == value)
            return true;
    return false;
}
// The pieces of one kind, from the kind's run of the piece list (every weight below only adds, so the
// order of the pieces does not matter).
template <class Fn>
inline void ForEachOfKind(const CBoard& b, int kind, Fn fn)
{
    for (int i = b.m_nKindTop[kind], end = i + b.m_nKindNum[kind]; i < end; i++)
        fn(b.m_Koma[i]);
}
// What a promotion adds to the piece's board value.
inline int PromotionGain(const CKoma& k)
{
    return g_nKomaValue[8 | k.m_nKind] - g_nKomaValue[k.m_nKind];
}

// The opponent's attackers of the exchange target, sliders (and x-rays) first, each group by rising
// value; attackers of equal key keep their order.
void ListTargetAttackers(const CBoard& b, int o, int pos, CPositionAnalysis* pA)
{
    int key[KIKI_LIST_MAX];
    int n = 0;
    ForEachAttacker(b, o, pos, [&](int idx, std::uint8_t e) {
        if (n >= KIKI_LIST_MAX)
            return;
        const int k = b.m_Koma[idx].GetScore() - (e >= KIKI_SLIDE ? 10000 : 0);
        int j = n++;
        for (; j > 0 && key[j - 1] > k; j--) {
            key[j] = key[j - 1];
            pA->m_nTargetAttacker[j] = pA->m_nTargetAttacker[j - 1];
        }
        key[j] = k;
        pA->m_nTargetAttacker[j] = idx;
    });
    pA->m_nTargetAttackerNum = n;
}

// Enemy sliders reaching the own king's neighbours, enemy attackers of the neighbours the enemy holds,
// and weights for neighbours the enemy attacks.
void AnalyzeOwnKing(const CBoard& b, int s, int king, CPositionAnalysis* pA)
{
    const int o = s ^ 1;
    pA->m_nSliderNum = 0;
    for (int off : s_nNeighbour) {
        const int pos = king + off;
        if (!IsFree(b, pos) && !IsOwnPiece(b, s, pos))
            continue;
        const int e = b.m_pKiki[o][pos];
        const int c = b.m_pKiki[s][pos];
        if (e == 0)
            continue;
        ForEachAttacker(b, o, pos, [&](int idx, std::uint8_t code) {
            if (code < KIKI_SLIDE)
                return;
            for (int i = 0; i < pA->m_nSliderNum; i++)
                if (pA->m_nSlider[i] == idx && pA->m_nSliderKiki[i] == code)
                    return;
            if (pA->m_nSliderNum < LIST_MAX) {
                pA->m_nSlider[pA->m_nSliderNum] = idx;
                pA->m_nSliderKiki[pA->m_nSliderNum] = code;
                pA->m_nSliderNum++;
            }
        });
        const bool bEmpty = IsFree(b, pos);
        pA->m_nSquareWeight[pos] += c < e ? (bEmpty ? 14 : 10) : c == e ? (bEmpty ? 12 : 6) : 2;
        if (e < c)
            continue;
        ForEachAttacker(b, o, pos, [&](int idx, std::uint8_t) {
            if (pA->m_nLosingAttackerNum < LIST_MAX && !Listed(pA->m_nLosingAttacker, pA->m_nLosingAttackerNum, idx))
                pA->m_nLosingAttacker[pA->m_nLosingAttackerNum++] = idx;
        });
    }
}

// The squares of the board row starting at rowStart that side o attacks more often than the other side,
// bit c for column c.
inline unsigned MoreAttacked(const CBoard& b, int o, int rowStart)
{
#if defined(__SSE2__)
    // The row's 9 squares and 7 beyond it, which the mask drops.
    static_assert(BOARD_ORIGIN + 8 * BOARD_WIDTH + 16 <= BOARD_SIZE);
    const __m128i attacker = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.m_pKiki[o] + rowStart));
    const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.m_pKiki[o ^ 1] + rowStart));
    const __m128i notMore = _mm_cmpeq_epi8(_mm_subs_epu8(attacker, other), _mm_setzero_si128());
    return ~static_cast<unsigned>(_mm_movemask_epi8(notMore)) & 0x1FFu;
#else
    unsigned more = 0;
    for (int col = 0; col < 9; col++)
        more |= (b.m_pKiki[o][rowStart + col] > b.m_pKiki[o ^ 1][rowStart + col] ? 1u : 0u) << col;
    return more;
#endif
}

// Squares of the opponent's zone it attacks more often than the side to move, weighted by the best
// promotion an unpromoted attacker could make there.
void WeighPromotionSquares(const CBoard& b, int s, int ownKing, double x, CPositionAnalysis* pA)
{
    const int o = s ^ 1;
    const int firstRow = o == 0 ? 0 : 6;
    for (int row = firstRow; row < firstRow + 3; row++) {
        // The row's squares the opponent attacks more often than the side, as bits by column; each square
        // gets its own weight, so the order they are visited in does not matter.
        const int rowStart = BOARD_ORIGIN + row * BOARD_WIDTH;
        for (unsigned more = MoreAttacked(b, o, rowStart); more != 0; more &= more - 1) {
            const int pos = rowStart + std::countr_zero(more);
            if (pos == ownKing || !IsTarget(b, o, pos))
                continue;
            double best = 0.0;
            ForEachAttacker(b, o, pos, [&](int idx, std::uint8_t e) {
                const CKoma& k = b.m_Koma[idx];
                if (k.m_bNari || !IsDirect(e))
                    return;
                double gain = PromotionGain(k);
                if ((k.m_nKind == KIND_HI || k.m_nKind == KIND_KAKU) && InZone(o, k.m_nPos))
                    gain *= 0.4;
                if (gain > best)
                    best = gain;
            });
            pA->m_nSquareWeight[pos] += static_cast<int>(best * 0.6 * (2.0 - x));
        }
    }
}

// The squares around the opponent's king, more so where it defends them thinly; scaled by progress.
void WeighEnemyKingArea(const CBoard& b, int s, int king, double x, CPositionAnalysis* pA)
{
    const int o = s ^ 1;
    const int ahead = o == 0 ? -17 : 17;
    for (int i = 0; i < 5; i++) {
        for (int dc = -2; dc <= 2; dc++) {
            const int col = PosCol(king) + dc;
            if (col < 0 || col > 8)
                continue;
            const int pos = king + (2 - i) * ahead + dc;
            if (!IsBoardSquare(pos))
                continue;
            const int e = b.m_pKiki[o][pos];
            const int c = b.m_pKiki[s][pos];
            double v = s_nKingAreaWeight[i][dc + 2];
            if (e == 0)
                v *= 1.8;
            else if (e == 1)
                v *= 1.5;
            if (c != 0)
                v *= 1.2;
            if (c == e)
                v *= 1.2;
            if (IsOwnPiece(b, o, pos)) {
                const CKoma& k = b.m_Koma[b.Board[pos]];
                if (k.m_nKind == KIND_KIN || k.m_nKind == KIND_GIN)
                    v *= 2.2;
            }
            pA->m_nSquareWeight[pos] += static_cast<int>(v * x + 0.5);
        }
    }
}

// Opponent rooks and bishops with few safe squares to go to.
void WeighTrappedSliders(const CBoard& b, int s, CPositionAnalysis* pA)
{
    const int o = s ^ 1;
    auto weigh = [&](const CKoma& k) {
        if (k.m_nOwner != o || !IsBoardSquare(k.m_nPos))
            return;
        int nSafe = 0;
        for (int d = 0; d < 8; d++) {
            if (g_nMoveType[k.m_nKind][d] != MOVE_SLIDE)
                continue;
            const int dir = Offset(o, d);
            int pos = k.m_nPos + dir;
            for (; IsFree(b, pos); pos += dir)
                nSafe += b.m_pKiki[s][pos] == 0;
            nSafe += IsOwnPiece(b, s, pos) && b.m_pKiki[s][pos] == 0;
        }
        static constexpr int s_nTrapWeight[3] = {24, 14, 8};
        if (nSafe < 3)
            pA->m_nSquareWeight[k.m_nPos] += s_nTrapWeight[nSafe];
    };
    ForEachOfKind(b, KIND_HI, weigh);
    ForEachOfKind(b, KIND_KAKU, weigh);
}

// Pawn pushes: the side's own where the square ahead is held evenly, the opponent's (before the end
// game) where the side cannot hold the square ahead.
void WeighPawnPushes(const CBoard& b, int s, int p, CPositionAnalysis* pA)
{
    const int o = s ^ 1;
    ForEachOfKind(b, KIND_FU, [&](const CKoma& k) {
        if (k.m_bNari || !IsBoardSquare(k.m_nPos))
            return;
        const int t = k.m_nPos + Offset(k.m_nOwner, 1);
        if (!IsBoardSquare(t))
            return;
        const int row = OwnRowOf(k.m_nOwner, k.m_nPos);
        if (k.m_nOwner == s) {
            if (b.m_pKiki[s][t] == b.m_pKiki[o][t])
                pA->m_nSquareWeight[t] += row <= 3 ? 5 : 2;
        } else if (p < PROGRESS_OPENING_END && b.m_pKiki[s][t] < b.m_pKiki[o][t]) {
            pA->m_nSquareWeight[t] += row <= 4 ? 6 : 3;
        }
    });
}

std::string ListText(const CBoard* pBoard, const int* pList, int n)
{
    if (n <= 0)
        return "なし\r\n";
    std::string text;
    for (int i = 0; i < n; i++)
        text += pBoard->m_Koma[pList[i]].GetString() + ", ";
    return text + "\r\n";
}

}  // namespace

int CBoard::Analyze(CPositionAnalysis* pA, CForm* pEnemyForm)
{
    const int s = m_nSide;
    const int o = s ^ 1;
    const int p = m_nProgress < PROGRESS_FULL ? m_nProgress : PROGRESS_FULL;
    const double x = p / static_cast<double>(PROGRESS_FULL);
    const int ownKing = KingPos(*this, s);
    const int enemyKing = KingPos(*this, o);

    // What the opponent wins by its best exchange, and which of its pieces take part.
    int target = -1;
    const int value = CalcExchangeValueOld(o, &target);
    pA->m_nExchangeLoss = s == 0 ? value : -value;
    pA->m_nExchangeTarget = target;
    if (target >= 0)
        ListTargetAttackers(*this, o, m_Koma[target].m_nPos, pA);

    if (pEnemyForm) {
        pA->m_nEnemyFormID = pEnemyForm->GetFormID();
        pA->m_nEnemyGroupID = pEnemyForm->GetGroupID();
        pA->m_dEnemyCastleScore = pEnemyForm->GetScore(*this, o) * 0.1953125;
    }

    if (ownKing >= 0 && m_pKiki[o][ownKing] != 0) {
        pA->m_nCheckerNum = 0;
        for (int i = 0; i < m_nKomaNum && pA->m_nCheckerNum < LIST_MAX; i++) {
            const CKoma& k = m_Koma[i];
            if (k.m_nOwner == o && IsBoardSquare(k.m_nPos) && IsDirect(m_pKomaKiki[i][ownKing])) {
                pA->m_nChecker[pA->m_nCheckerNum++] = i;
                pA->m_nSquareWeight[k.m_nPos] += 5;
            }
        }
    }

    int n0 = 0, n1 = 0, n2 = 0, n3 = 0;
    pA->m_nKingSafety[0] = EvalKingGuard(0, nullptr, nullptr, 0) + EvalKing24(0, &n0, &n1, &n2, &n3, 0);
    pA->m_nKingSafety[1] = -(EvalKingGuard(1, nullptr, nullptr, 0) + EvalKing24(1, &n0, &n1, &n2, &n3, 0));

    if (ownKing >= 0)
        AnalyzeOwnKing(*this, s, ownKing, pA);
    pA->m_nWeakSquare = -1;
    WeighPromotionSquares(*this, s, ownKing, x, pA);
    if (target >= 0)
        pA->m_nSquareWeight[m_Koma[target].m_nPos] += -pA->m_nExchangeLoss < 16 ? -pA->m_nExchangeLoss : 16;
    if (enemyKing >= 0)
        WeighEnemyKingArea(*this, s, enemyKing, x, pA);
    WeighTrappedSliders(*this, s, pA);
    WeighPawnPushes(*this, s, p, pA);

    // Early in the game the square in front of an unpromoted bishop is worth opening.
    if (p < PROGRESS_OPENING_END) {
        const int w = static_cast<int>(10.0 - p / 12.0);
        ForEachOfKind(*this, KIND_KAKU, [&](const CKoma& k) {
            if (k.m_nOwner != s || k.m_bNari || !IsBoardSquare(k.m_nPos))
                return;
            const int ahead = k.m_nPos + Offset(s, 1);
            if (IsBoardSquare(ahead))
                pA->m_nSquareWeight[ahead] += w;
        });
    }

    pA->m_bAnalyzed = 1;
    return 1;
}

void CPositionAnalysis::Dump(const CBoard* pBoard) const
{
    OutputLog("局面解析結果 ====================\r\n");
    if (!m_bAnalyzed) {
        OutputLog("未解析\r\n");
        return;
    }
    const int s = pBoard->m_nSide;
    char buf[256];
    OutputLog("王手をかけている駒：" + ListText(pBoard, m_nChecker, m_nCheckerNum));
    if (m_nExchangeTarget < 0) {
        OutputLog("相手からの駒交換：なし\r\n");
    } else {
        std::snprintf(buf, sizeof buf, "相手からの駒交換値：%d  対象の駒：", m_nExchangeLoss);
        OutputLog(buf + pBoard->m_Koma[m_nExchangeTarget].GetString() + "\r\n");
    }
    std::snprintf(buf, sizeof buf, "相手玉の囲い:%s  相手玉の囲いグループ:%s  囲いスコア:%.1f \r\n",
                  GetFormName(m_nEnemyFormID).c_str(), GetFormGroupName(m_nEnemyGroupID).c_str(), m_dEnemyCastleScore);
    OutputLog(buf);
    OutputLog("駒交換の対象になっている駒に利きをつけている駒：" +
              ListText(pBoard, m_nTargetAttacker, m_nTargetAttackerNum));
    std::snprintf(buf, sizeof buf, "相手玉の守り評価：%d\r\n", m_nKingSafety[s ^ 1]);
    OutputLog(buf);
    std::snprintf(buf, sizeof buf, "　自玉の守り評価：%d\r\n", m_nKingSafety[s]);
    OutputLog(buf);
    OutputLog("自玉の周辺に利いている相手の飛び駒：" + ListText(pBoard, m_nSlider, m_nSliderNum));
    OutputLog("自玉の周辺で利きが負けている位置に利いている相手駒：" +
              ListText(pBoard, m_nLosingAttacker, m_nLosingAttackerNum));
    std::string weak = "相手からみて位置の評価がもっとも高い位置で利きが負けている場所：";
    if (m_nWeakSquare < 0) {
        weak += "なし\r\n";
    } else {
        std::snprintf(buf, sizeof buf, "(%d, %d)\r\n", PosFile(m_nWeakSquare), PosRank(m_nWeakSquare));
        weak += buf;
    }
    OutputLog(weak);

    std::string table = "利き評価テーブル\r\n  ９ ８ ７ ６ ５ ４ ３ ２ １\r\n+---------------------------+\r\n";
    for (int rank = 1; rank <= 9; rank++) {
        table += "|";
        for (int file = 9; file >= 1; file--) {
            std::snprintf(buf, sizeof buf, "%3d", m_nSquareWeight[MakePos(file, rank)]);
            table += buf;
        }
        table += std::string("|") + g_szKanjiNum[rank] + "\r\n";
    }
    table += "+---------------------------+\r\n\r\n";
    OutputLog(table);
    OutputLog("=================================\r\n");
}
