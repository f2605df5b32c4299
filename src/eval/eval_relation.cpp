// Piece-square and relation terms: pieces against both kings (KP, KKP), the two kings (KK), the kings
// against the hands (KM), pairs of pieces near a king (KPP), each piece's square and attack situation
// and neighbouring pieces. Every table is read in the frame of the piece's (or king's) owner, so a
// position and its colour-flipped twin read the same entries with opposite signs.
#include <cstdio>

#include "eval/evaluate.h"
#include "shared/info_window.h"

using namespace eval;

namespace {

// One pass over the pieces on the board other than kings.
template <class Fn>
inline void ForEachBoardPiece(const CBoard& b, Fn fn)
{
    for (int i = 0; i < b.m_nKomaNum; i++) {
        const CKoma& k = b.m_Koma[i];
        if (k.m_nPos != POS_HAND && k.m_nKind != KIND_OU)
            fn(i, k);
    }
}

}  // namespace

int CBoard::EvalKP(int p, int bPrint) const
{
    const std::int16_t* pc = PC();
    int kr[2], kc[2];
    KingOwnRC(*this, 0, &kr[0], &kc[0]);
    KingOwnRC(*this, 1, &kr[1], &kc[1]);
    constexpr int REL = 13 * 9 * 17 * 4;  // one turn block of KP_REL_ENEMY
    int A1 = 0, A2 = 0, A3 = 0, A4 = 0, A5 = 0, A6 = 0;
    ForEachBoardPiece(*this, [&](int, const CKoma& x) {
        const int s = x.m_nOwner, e = s ^ 1, sg = Sign(s);
        const int code = Code(x);
        const int o = g_nKind13[code];
        const int w = m_pKiki[s][x.m_nPos] > 0 ? 1 : 0;
        const int en = m_pKiki[e][x.m_nPos] > 0 ? 1 : 0;
        const int Pr = OwnRow(s, x.m_nPos), Pc = OwnCol(s, x.m_nPos);
        const int Qr = 8 - Pr, Qc = 8 - Pc;
        const int Or = kr[s], Oc = kc[s], Er = kr[e], Ec = kc[e];
        const int rel = (((o * 9 + Abs(Pc - Oc)) * 17 + (Pr - Or + 8)) * 2 + en) * 2 + w;
        const int relEnemy = (((o * 9 + Abs(Qc - Ec)) * 17 + (Qr - Er + 8)) * 2 + en) * 2 + w;
        const int t = m_nSide == s ? 0 : 1;
        A1 += sg * pc[PM::KP_REL_OWN + rel];
        A2 += sg * pc[PM::KP_REL_ENEMY + t * REL + relEnemy];
        A3 += sg * pc[PM::KP_REL_ENEMY + 2 * REL + relEnemy];
        A4 += sg * pc[PM::KP_ABS_OWN + ((9 * Or + Oc) * 13 + o) * 81 + 9 * Pr + Pc];
        A5 += sg * pc[PM::KP_ABS_ENEMY + ((9 * Er + Ec) * 13 + o) * 81 + 9 * Qr + Qc];
        A6 += sg * pc[PM::KKP_ABS + (((((Or * 9 + Oc) * 9 + Er) * 9 + Ec) * 9 + g_nKind9[code]) * 9 + Pr) * 9 + Pc];
    });
    const double u = p / 450.0 + 0.6, v = p / 900.0 + 0.8;
    const int W1 = static_cast<int>(A1 * u), W2 = static_cast<int>(A2 * u);
    const int W3 = static_cast<int>(A3 * (p / 300.0 + 0.6));
    const int W4 = static_cast<int>(A4 * v), W5 = static_cast<int>(A5 * v), W6 = static_cast<int>(A6 * u);
    const int result = g_pEngineData->m_nLevel > 8 ? W1 + W2 + W3 + W4 + W5 + W6 : W1 + W2 + W3 + W4;
    if (bPrint) {
        char line[320];
        std::snprintf(line, sizeof(line),
                      "KP[%d] 相対(自駒):%d 相対(相手駒.手番考慮):%d 相対(相手駒.手番考慮なし):%d 絶対(自駒):%d "
                      "絶対(相手駒):%d KKP絶対:%d\r\n",
                      result, W1, W2, W3, W4, W5, W6);
        OutputLog(line, 0x000000, 0);
    }
    return result;
}

int CBoard::EvalKM() const
{
    // The hand index is own (0) / other (1) from the king's side, so both kings read the table alike.
    const std::int16_t* km = PC() + PM::KM;
    int value[2] = {0, 0};
    for (int s = 0; s < 2; s++) {
        const int king = KingSquare(*this, s);
        if (king < 0)
            continue;
        const int K = 9 * OwnCol(s, king) + OwnRow(s, king);
        for (int kind = KIND_HI; kind <= KIND_FU; kind++) {
            value[s] += km[((K * 2 + 0) * 7 + kind - 1) * 5 + Min(Hand(*this, s, kind), 4)];
            value[s] += km[((K * 2 + 1) * 7 + kind - 1) * 5 + Min(Hand(*this, s ^ 1, kind), 4)];
        }
    }
    return value[0] - value[1];
}

int CBoard::EvalKPP() const
{
    const std::int16_t* kpp = PC() + PM::KPP;
    constexpr int Q_SIZE = 2 * 9 * 6 * 7;  // the inner [enemy][kind9][dy + 3][dx + 3] block
    int sum = 0;
    for (int s = 0; s < 2; s++) {
        const int king = KingSquare(*this, s);
        if (king < 0)
            continue;
        const int R = PosRow(king), C = PosCol(king);
        const int Or = OwnRow(s, king), Oc = OwnCol(s, king);
        // The pieces of both sides from three rows ahead of the king to two behind, three columns either
        // side, each with its word offsets as first member (P) and as second member (Q) of a pair.
        struct Item {
            int key;    // pair order: kind9, then own before other, then rows, then distance from the file
            int pWord;  // P's part of the index, times the Q block
            int dxSign; // how P's column offset turns Q's: 0 keep, 1 negate, 2 absolute value
            int qWord[3];
        } list[41];
        int n = 0;
        for (int i = 0; i < 6; i++) {
            const int row = s == 0 ? R - 3 + i : R + 3 - i;
            if (row < 0 || row > 8)
                continue;
            for (int col = C - 3; col <= C + 3; col++) {
                const int pos = BOARD_ORIGIN + row * BOARD_WIDTH + col;
                if (col < 0 || col > 8 || pos == king || !HasPiece(*this, pos))
                    continue;
                const int code = BoardInfo[pos];
                const int k9 = g_nKind9[code & 15];
                if (k9 < 0)
                    continue;  // a king is no member of a pair
                const int e = (code >> 4) != s ? 1 : 0;
                const int dy = OwnRow(s, pos) - Or, dx = OwnCol(s, pos) - Oc;
                Item it;
                it.key = ((k9 * 2 + e) * 6 + dy + 3) * 4 + Abs(dx);
                it.pWord = (((e * 9 + k9) * 6 + dy + 3) * 4 + Abs(dx)) * Q_SIZE;
                it.dxSign = dx > 0 ? 0 : (dx < 0 ? 1 : 2);
                const int q = ((e * 9 + k9) * 6 + dy + 3) * 7 + 3;
                it.qWord[0] = q + dx;
                it.qWord[1] = q - dx;
                it.qWord[2] = q + Abs(dx);
                // Sorted insertion: the first member of every pair is the earlier item, so the lookup does
                // not depend on the scan order (mirror images and colour-flipped twins read the same entry).
                int j = n++;
                for (; j > 0 && list[j - 1].key > it.key; j--)
                    list[j] = list[j - 1];
                list[j] = it;
            }
        }
        int side = 0;
        for (int i = 0; i < n; i++) {
            const std::int16_t* row = kpp + list[i].pWord;
            const int v = list[i].dxSign;
            for (int j = i + 1; j < n; j++)
                side += row[list[j].qWord[v]];
        }
        sum += Sign(s) * side;
    }
    return sum;
}

int CBoard::EvalAdjacent() const
{
    // Every neighbouring pair is counted from both pieces. Each pair is met once, from the piece with the
    // smaller square, through the four offsets toward larger squares.
    static constexpr int s_nOffset[4] = {1, 16, 17, 18};
    // Direction class of a neighbour: [viewer's side][offset toward larger squares, or back].
    static constexpr int s_nClassUp[2][4] = {{2, 4, 3, 4}, {2, 0, 1, 0}};
    static constexpr int s_nClassDown[2][4] = {{2, 0, 1, 0}, {2, 4, 3, 4}};
    const std::int16_t* own = PC() + PM::ADJ_OWN;
    const std::int16_t* enemy = PC() + PM::ADJ_ENEMY;
    int sum = 0;
    ForEachBoardPiece(*this, [&](int, const CKoma& x) {
        const int s = x.m_nOwner;
        const int kp = g_nKind13[Code(x)];
        for (int d = 0; d < 4; d++) {
            const int q = x.m_nPos + s_nOffset[d];
            if (!HasPiece(*this, q))
                continue;
            const int code = BoardInfo[q];
            const int kq = g_nKind13[code & 15];
            if (kq < 0)
                continue;
            const int sq = code >> 4;
            const int clsP = s_nClassUp[s][d], clsQ = s_nClassDown[sq][d];
            if (sq == s) {
                sum += Sign(s) * (own[(kp * 13 + kq) * 5 + clsP] + own[(kq * 13 + kp) * 5 + clsQ]);
            } else {
                const int tP = m_nSide == s ? 0 : 1;
                sum += Sign(s) * (enemy[((tP * 13 + kp) * 13 + kq) * 5 + clsP] -
                                  enemy[(((tP ^ 1) * 13 + kq) * 13 + kp) * 5 + clsQ]);
            }
        }
    });
    return sum;
}

namespace eval {

int EvalKKAbs(const CBoard& b)
{
    const int k0 = KingSquare(b, 0), k1 = KingSquare(b, 1);
    const int i0 = k0 < 0 ? 9 * 8 + 4 : 9 * PosRow(k0) + PosCol(k0);
    const int i1 = k1 < 0 ? 4 : 9 * PosRow(k1) + PosCol(k1);
    return PC()[PM::KK_ABS + i0 * 81 + i1];
}

int EvalKomaPos(const CBoard& b)
{
    const std::int16_t* t = PC() + PM::KOMA_POS;
    int sum = 0;
    ForEachBoardPiece(b, [&](int, const CKoma& x) {
        const int s = x.m_nOwner;
        const int enemy = Min(b.m_pKiki[s ^ 1][x.m_nPos], 3), own = Min(b.m_pKiki[s][x.m_nPos], 3);
        const int o = g_nKind13[Code(x)];
        sum += Sign(s) * t[(((o * 9 + OwnRow(s, x.m_nPos)) * 9 + OwnCol(s, x.m_nPos)) * 4 + enemy) * 4 + own];
    });
    return sum;
}

int EvalKomaKikiState(const CBoard& b)
{
    const std::int16_t* st = PC() + PM::KOMA_KIKI_ST;
    const std::int16_t* sty = PC() + PM::KOMA_KIKI_ST_Y;
    int sum = 0;
    ForEachBoardPiece(b, [&](int, const CKoma& x) {
        const int s = x.m_nOwner;
        const int enemy = Min(b.m_pKiki[s ^ 1][x.m_nPos], 3), own = Min(b.m_pKiki[s][x.m_nPos], 3);
        const int cell = (g_nKind13[Code(x)] * 4 + enemy) * 4 + own;
        sum += Sign(s) * (st[cell] + sty[cell * 9 + OwnRow(s, x.m_nPos)]);
    });
    return sum;
}

}  // namespace eval
