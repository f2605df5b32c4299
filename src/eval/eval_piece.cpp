// Piece terms: bishop and rook mobility, the bishop's head, lances, silvers, knights, promotion threats,
// pawn advance and pawn files, the defenders near the king, entering-king material and drop threats
// against the king. Each returns its raw value from the first player's point of view; the evaluation
// weighs it.
#include "eval/evaluate.h"

using namespace eval;

namespace {

// Free squares of a slider from pos along one board offset: empty squares the enemy does not attack, and
// a blocking enemy piece whose square the enemy does not attack. An own piece or the edge ends the line.
int CountFree(const CBoard& b, int side, int pos, int offset)
{
    const int enemy = side ^ 1;
    int n = 0;
    for (int q = pos + offset;; q += offset) {
        if (IsWall(b, q))
            break;
        if (IsEmpty(b, q)) {
            if (b.m_pKiki[enemy][q] == 0)
                n++;
            continue;
        }
        if (OwnerAt(b, q) == enemy && b.m_pKiki[enemy][q] == 0)
            n++;
        break;
    }
    return n;
}

inline bool IsOwnPawnOnFile(const CBoard& b, int side, int col) { return b.m_bFu[side][col] != 0; }

// Does the piece have a promoting move to a square it can use? See EvalPromotionThreat.
bool HasPromotion(const CBoard& b, const CKoma& x)
{
    const int s = x.m_nOwner, enemy = s ^ 1, pos = x.m_nPos;
    const int row = g_OwnFrame.m_nRow[s][pos];
    const bool bInZone = row <= 2;
    auto inZone = [&](int q) { return g_OwnFrame.m_nRow[s][q] <= 2; };
    // Along a line: squares it attacks directly, not attacked by the enemy, empty or enemy-held; only
    // zone squares count when bZoneOnly.
    auto lineHas = [&](int offset, bool bZoneOnly) {
        for (int q = pos + offset; !IsWall(b, q); q += offset) {
            const bool bEmpty = IsEmpty(b, q);
            if (!bEmpty && OwnerAt(b, q) == s)
                return false;
            if ((!bZoneOnly || inZone(q)) && b.m_pKiki[enemy][q] == 0)
                return true;
            if (!bEmpty)
                return false;
        }
        return false;
    };
    const int ahead = Ahead(s);
    switch (x.m_nKind) {
    case KIND_HI:
        if (bInZone)
            return lineHas(-17, false) || lineHas(17, false) || lineHas(-1, false) || lineHas(1, false);
        return lineHas(ahead, true);
    case KIND_KAKU:
        if (bInZone)
            return lineHas(-18, false) || lineHas(-16, false) || lineHas(16, false) || lineHas(18, false);
        return lineHas(ahead - 1, true) || lineHas(ahead + 1, true);
    case KIND_GIN: {
        if (row > 3)
            return false;
        const int steps[5] = {ahead - 1, ahead, ahead + 1, -ahead - 1, -ahead + 1};
        for (int d : steps) {
            const int q = pos + d;
            if (IsWall(b, q) || b.m_pKiki[enemy][q] != 0 || (HasPiece(b, q) && OwnerAt(b, q) == s))
                continue;
            if (bInZone || inZone(q))
                return true;
        }
        return false;
    }
    case KIND_KEI: {
        if (row > 4)
            return false;
        for (int d : {2 * ahead - 1, 2 * ahead + 1}) {
            const int q = pos + d;
            if (IsWall(b, q) || (HasPiece(b, q) && OwnerAt(b, q) == s))
                continue;
            if (b.m_pKiki[enemy][q] < b.m_pKiki[s][q])
                return true;
        }
        return false;
    }
    case KIND_KYO:
        for (int q = pos + ahead; !IsWall(b, q); q += ahead) {
            const bool bEmpty = IsEmpty(b, q);
            if (!bEmpty && OwnerAt(b, q) == s)
                return false;
            if (inZone(q) && b.m_pKiki[enemy][q] < b.m_pKiki[s][q])
                return true;
            if (!bEmpty)
                return false;
        }
        return false;
    case KIND_FU: {
        if (row > 3)
            return false;
        const int q = pos + ahead;
        return !IsWall(b, q) && !(HasPiece(b, q) && OwnerAt(b, q) == s) && b.m_pKiki[enemy][q] < b.m_pKiki[s][q];
    }
    default:
        return false;
    }
}

}  // namespace

void CBoard::EvalBishop(int* pForward, int* pBackward, int* pCantMove, int* pOneSideHorse, int* pHeadDefence) const
{
    const std::int16_t* p0 = P0();
    int forward = 0, backward = 0, cantMove = 0, head = 0;
    bool bHorse[2] = {false, false}, bHomeBishop[2] = {false, false};
    const int top = m_nKindTop[KIND_KAKU];
    for (int i = top; i < top + m_nKindNum[KIND_KAKU]; i++) {
        const CKoma& x = m_Koma[i];
        if (x.m_nPos == POS_HAND)
            continue;
        const int s = x.m_nOwner, enemy = s ^ 1, sg = Sign(s), pos = x.m_nPos;
        const int ahead = Ahead(s);
        const int fl = CountFree(*this, s, pos, ahead - 1), fr = CountFree(*this, s, pos, ahead + 1);
        const int bl = CountFree(*this, s, pos, -ahead - 1), br = CountFree(*this, s, pos, -ahead + 1);
        forward += sg * (fl + fr);
        backward += sg * (bl + br);
        const int total = fl + fr + bl + br;
        if (total == 0)
            cantMove += sg;
        if (x.m_bNari) {
            bHorse[s] = true;
            continue;
        }
        const int row = OwnRow(s, pos);
        if (row >= 6)
            bHomeBishop[s] = true;
        const int h = pos + ahead;
        if (IsWall(*this, h))
            continue;
        const int own = Min(m_pKiki[s][h], 3), opp = Min(m_pKiki[enemy][h], 3);
        const int F = IsEmpty(*this, h) ? 0 : (OwnerAt(*this, h) == s ? 1 : 2);
        const bool bEnemyLance = Hand(*this, enemy, KIND_KYO) > 0;
        const int G = bEnemyLance ? 2
                      : (Hand(*this, enemy, KIND_FU) > 0 && !IsOwnPawnOnFile(*this, enemy, PosCol(pos))) ? 1
                                                                                                           : 0;
        int I = 0, lanceAttack = 0;
        if (m_pTobiKiki[enemy][pos] > 0) {
            for (int j = 0; j < m_pKiki[enemy][pos] && j < KIKI_LIST_MAX; j++) {
                const int a = m_pKikiKomaList[enemy][pos][j];
                const std::uint8_t e = m_pKomaKiki[a][pos];
                const int kind = m_Koma[a].m_nKind;
                if (e == 0 || e >= KIKI_XRAY || (kind != KIND_HI && kind != KIND_KYO))
                    continue;
                I = 1;
                if (kind == KIND_KYO)
                    lanceAttack = 1;
            }
        }
        head += sg * p0[PM::KAKU_HEAD_DEFENCE +
                        (((((own * 4 + opp) * 6 + Min(total, 5)) * 3 + F) * 3 + G) * 2 + I) * 9 + row];
        if (F == 1 && own > 0)
            continue;
        // The piece straight behind the bishop, over empty squares.
        int q = pos - ahead;
        while (IsEmpty(*this, q))
            q -= ahead;
        if (HasPiece(*this, q) && OwnerAt(*this, q) == s) {
            const int kind = BoardInfo[q] & 7;
            if (kind <= KIND_GIN)
                head += sg * p0[PM::KAKU_BACK_KOMA + (kind * 2 + (bEnemyLance ? 1 : 0)) * 2 + lanceAttack];
        }
    }
    *pForward = forward;
    *pBackward = backward;
    *pCantMove = cantMove;
    *pOneSideHorse = (bHorse[0] && bHomeBishop[1]) ? 1 : ((bHorse[1] && bHomeBishop[0]) ? -1 : 0);
    *pHeadDefence = head;
}

void CBoard::EvalRook(int* pForward, int* pSideways, int* pBackward, int* pCantMove, int* pOneSideDragon) const
{
    int forward = 0, sideways = 0, backward = 0, cantMove = 0;
    bool bDragon[2] = {false, false}, bHomeRook[2] = {false, false};
    const int top = m_nKindTop[KIND_HI];
    for (int i = top; i < top + m_nKindNum[KIND_HI]; i++) {
        const CKoma& x = m_Koma[i];
        if (x.m_nPos == POS_HAND)
            continue;
        const int s = x.m_nOwner, sg = Sign(s), pos = x.m_nPos;
        const int ahead = Ahead(s);
        const int f = CountFree(*this, s, pos, ahead), bk = CountFree(*this, s, pos, -ahead);
        const int lr = CountFree(*this, s, pos, -1) + CountFree(*this, s, pos, 1);
        forward += sg * f;
        sideways += sg * lr;
        backward += sg * bk;
        if (f + bk + lr == 0)
            cantMove += sg;
        if (x.m_bNari)
            bDragon[s] = true;
        else if (OwnRow(s, pos) >= 6)
            bHomeRook[s] = true;
    }
    *pForward = forward;
    *pSideways = sideways;
    *pBackward = backward;
    *pCantMove = cantMove;
    *pOneSideDragon = (bDragon[0] && bHomeRook[1]) ? 1 : ((bDragon[1] && bHomeRook[0]) ? -1 : 0);
}

int CBoard::EvalPromotionThreat() const
{
    // Gains per side, at most one per piece that can promote.
    // The pieces are taken kind by kind (kings and golds cannot promote); the lists hold values only, so
    // the order in which equal gains arrive does not matter.
    int gains[2][KOMA_MAX];
    int num[2] = {0, 0};
    // A silver or pawn further back than own-frame row 3, or a knight further back than row 4, has no
    // promoting move, so it is passed over before its moves are looked at.
    static constexpr struct {
        int m_nKind, m_nRowMax;
    } s_Kinds[6] = {{KIND_HI, 8}, {KIND_KAKU, 8}, {KIND_GIN, 3}, {KIND_KEI, 4}, {KIND_KYO, 8}, {KIND_FU, 3}};
    for (const auto& kindRows : s_Kinds) {
        const int kind = kindRows.m_nKind;
        const int top = m_nKindTop[kind];
        for (int i = top; i < top + m_nKindNum[kind]; i++) {
            const CKoma& x = m_Koma[i];
            if (x.m_nPos == POS_HAND || x.m_bNari || g_OwnFrame.m_nRow[x.m_nOwner][x.m_nPos] > kindRows.m_nRowMax ||
                !HasPromotion(*this, x))
                continue;
            const int s = x.m_nOwner;
            int gain = g_nKomaValue[8 | kind] - g_nKomaValue[kind];
            if (s != m_nSide && m_pKiki[s][x.m_nPos] == 0 && m_pKiki[s ^ 1][x.m_nPos] > 0)
                gain = static_cast<int>(gain * 0.4);
            // Insertion keeps each list sorted, largest first.
            int j = num[s]++;
            for (; j > 0 && gains[s][j - 1] < gain; j--)
                gains[s][j] = gains[s][j - 1];
            gains[s][j] = gain;
        }
    }
    static constexpr int s_nWeight[6] = {256, 77, 26, 13, 8, 5};
    int next[2] = {0, 0};
    int result = 0;
    int side = m_nSide;
    for (int e = 0; e < 6 && (next[0] < num[0] || next[1] < num[1]); e++, side ^= 1) {
        const int g = next[side] < num[side] ? gains[side][next[side]++] : 0;
        result += Sign(side) * g * s_nWeight[e];
    }
    return result;
}

int CBoard::EvalLancePin() const
{
    int sum = 0;
    const int top = m_nKindTop[KIND_KYO];
    for (int i = top; i < top + m_nKindNum[KIND_KYO]; i++) {
        const CKoma& x = m_Koma[i];
        const int s = x.m_nOwner, enemy = s ^ 1;
        if (x.m_nPos == POS_HAND || x.m_bNari || s == m_nSide || m_pKiki[enemy][x.m_nPos] != 0)
            continue;
        const int ahead = Ahead(s);
        int q = x.m_nPos + ahead;
        while (IsEmpty(*this, q))
            q += ahead;
        if (!HasPiece(*this, q) || OwnerAt(*this, q) == s)
            continue;
        const int codeP = BoardInfo[q] & 15;
        if (codeP == KIND_FU)
            continue;
        if (codeP == KIND_KAKU) {
            sum += Sign(s) * 6;
        } else if (Hand(*this, enemy, KIND_KYO) > 0 || Hand(*this, enemy, KIND_KEI) > 0 ||
                   (Hand(*this, enemy, KIND_FU) > 0 && !IsOwnPawnOnFile(*this, enemy, PosCol(x.m_nPos)))) {
            continue;  // the enemy can put a cheap piece in between
        }
        const int e = g_nKomaValue[codeP];
        if (g_nKomaValue[KIND_KYO] >= e)
            continue;
        // The piece the front piece shields: only an enemy piece makes a pin.
        int r = q + ahead;
        while (IsEmpty(*this, r))
            r += ahead;
        if (!HasPiece(*this, r) || OwnerAt(*this, r) == s)
            continue;
        const int codeQ = BoardInfo[r] & 15;
        const int valueQ = (codeQ & 7) == KIND_OU ? 80 : g_nKomaValue[codeQ];
        sum += Sign(s) * Min(e, valueQ);
    }
    return sum;
}

int CBoard::EvalSilver() const
{
    const std::int16_t* pc = PC();
    int sum = 0;
    const int top = m_nKindTop[KIND_GIN];
    for (int i = top; i < top + m_nKindNum[KIND_GIN]; i++) {
        const CKoma& x = m_Koma[i];
        if (x.m_nPos == POS_HAND || x.m_bNari)
            continue;
        const int s = x.m_nOwner, enemy = s ^ 1, pos = x.m_nPos, ahead = Ahead(s);
        auto winning = [&](int q) { return !IsWall(*this, q) && m_pKiki[enemy][q] < m_pKiki[s][q]; };
        const int y = Max(OwnRow(s, pos), 2);
        const int front = (winning(pos + ahead - 1) || winning(pos + ahead) || winning(pos + ahead + 1)) ? 1 : 0;
        const int back = (winning(pos - ahead - 1) || winning(pos - ahead + 1)) ? 1 : 0;
        sum += Sign(s) * (pc[PM::GIN_FORWARD + front * 9 + y] + pc[PM::GIN_BACK + back * 9 + y]);
    }
    return sum;
}

int CBoard::EvalKnight() const
{
    const std::int16_t* p0 = P0();
    int sum = 0, count = 0;
    const int top = m_nKindTop[KIND_KEI];
    for (int i = top; i < top + m_nKindNum[KIND_KEI]; i++) {
        const CKoma& x = m_Koma[i];
        if (x.m_nPos == POS_HAND || x.m_bNari)
            continue;
        const int s = x.m_nOwner, enemy = s ^ 1, sg = Sign(s), ahead = Ahead(s);
        const int t = m_nSide == s ? 0 : 1;
        bool bSafe = false;
        for (int d : {2 * ahead - 1, 2 * ahead + 1}) {
            const int q = x.m_nPos + d;
            if (IsWall(*this, q) || (HasPiece(*this, q) && OwnerAt(*this, q) == s))
                continue;
            if (HasPiece(*this, q)) {
                const int c = m_pKiki[enemy][q] > 0 ? 1 : 0;
                sum += sg * p0[PM::KEIMA_KIKI_OP_KOMA + (t * 2 + c) * 14 + g_nKind14[BoardInfo[q] & 15]];
            }
            if (m_pKiki[enemy][q] < m_pKiki[s][q])
                bSafe = true;
        }
        if (!bSafe) {
            sum += sg * p0[PM::KEIMA_NOT_MOVABLE_Y + OwnRow(s, x.m_nPos)];
            count += sg;
        }
    }
    return sum + count * p0[PM::KEIMA_NOT_MOVABLE];
}

namespace eval {

void SumPawnTerms(const CBoard& b, int* pRank, int* pOneSide)
{
    const std::int16_t* rankTable = PC() + PM::FU_RANK;
    const std::int16_t* oneSideTable = P0() + PM::FU_RANK_ONE_SIDE;
    int rank = 0, oneSide = 0;
    const int top = b.m_nKindTop[KIND_FU];
    for (int i = top; i < top + b.m_nKindNum[KIND_FU]; i++) {
        const CKoma& x = b.m_Koma[i];
        if (x.m_nPos == POS_HAND || x.m_bNari)
            continue;
        const int s = x.m_nOwner, pos = x.m_nPos, ahead = Ahead(s), sg = 1 - 2 * s;
        const int row = g_OwnFrame.m_nRow[s][pos], col = g_OwnFrame.m_nCol[0][pos];
        const int support = b.m_pKiki[s][pos] > 0 ? 1 : 0;
        const int next2 = pos + 2 * ahead;
        // Clear: the square ahead is empty and the one beyond it empty or the wall (the two highest bytes).
        static_assert(SQ_WALL == SQ_EMPTY + 1 && SQ_WALL == 0xFF);
        const int clear = (b.BoardInfo[pos + ahead] == SQ_EMPTY ? 1 : 0) & (b.BoardInfo[next2] >= SQ_EMPTY ? 1 : 0);
        // File class: edge files 0, the centre file 1, the others 2.
        static constexpr int s_nFileClass[9] = {0, 2, 2, 2, 1, 2, 2, 2, 0};
        rank += sg * rankTable[((support * 2 + clear) * 3 + s_nFileClass[col]) * 9 + row];
        // A file without an enemy pawn.
        if (!b.m_bFu[s ^ 1][col])
            oneSide += sg * oneSideTable[row];
    }
    *pRank = rank;
    *pOneSide = oneSide;
}

}  // namespace eval

int CBoard::EvalPawnRank() const
{
    int rank, oneSide;
    SumPawnTerms(*this, &rank, &oneSide);
    return rank;
}

int CBoard::EvalPawnDropFiles() const
{
    const int k0 = KingSquare(*this, 0), k1 = KingSquare(*this, 1);
    if (k0 < 0 || k1 < 0)
        return 0;
    const std::int16_t* t = PC() + PM::FU_DROP_FILE;
    const int kc[2] = {PosCol(k0), PosCol(k1)};
    int sum = 0;
    for (int s = 0; s < 2; s++) {
        if (Hand(*this, s, KIND_FU) == 0)
            continue;
        int v = 0;
        for (int k = 0; k < 9; k++) {
            if (!m_bFu[s][k])
                v += t[Abs(k - kc[s])] + t[9 + Abs(k - kc[s ^ 1])];
        }
        sum += Sign(s) * v;
    }
    return sum;
}

namespace {

// Whether two board squares are at most two rows and two columns apart, by their difference: with a
// board row 17 squares wide, the difference of two board squares tells their row and column offsets.
constexpr int SQUARE_DELTA_MAX = 8 * BOARD_WIDTH + 8;
struct CWithin2 {
    std::uint8_t m_bNear[2 * SQUARE_DELTA_MAX + 1];
};
constexpr CWithin2 MakeWithin2()
{
    CWithin2 t{};
    for (int dr = -2; dr <= 2; dr++)
        for (int dc = -2; dc <= 2; dc++)
            t.m_bNear[dr * BOARD_WIDTH + dc + SQUARE_DELTA_MAX] = 1;
    return t;
}
constexpr CWithin2 g_Within2 = MakeWithin2();

}  // namespace

int CBoard::EvalGoldSilverDefence() const
{
    const int kings[2] = {KingSquare(*this, 0), KingSquare(*this, 1)};
    if (kings[0] < 0 || kings[1] < 0)
        return 0;
    int count[2] = {0, 0};
    for (int kind : {KIND_KIN, KIND_GIN}) {
        for (int i = m_nKindTop[kind]; i < m_nKindTop[kind] + m_nKindNum[kind]; i++) {
            const CKoma& x = m_Koma[i];
            if (x.m_nPos == POS_HAND)
                continue;
            count[x.m_nOwner] += g_Within2.m_bNear[x.m_nPos - kings[x.m_nOwner] + SQUARE_DELTA_MAX];
        }
    }
    const std::int16_t* t = P0() + PM::KIN_GIN_DEFENSE_NUM;
    return t[count[0]] - t[count[1]];
}

namespace eval {

int EvalKnightDropCheck(const CBoard& b)
{
    const int S = b.m_nSide, opp = S ^ 1;
    const int king = KingSquare(b, S);
    if (king < 0 || Hand(b, opp, KIND_KEI) == 0)
        return 0;
    // The squares from which the opponent's knight would check: two rows in front of the king.
    const int front = 2 * Ahead(S);
    for (int q : {king + front - 1, king + front + 1}) {
        if (IsEmpty(b, q) && b.m_pKiki[opp][q] >= b.m_pKiki[S][q])
            return Sign(S);
    }
    return 0;
}

int EvalGoldDropHead(const CBoard& b)
{
    const int S = b.m_nSide, opp = S ^ 1;
    const int king = KingSquare(b, S);
    if (king < 0 || Hand(b, opp, KIND_KIN) == 0 || OwnRow(S, king) != 8)
        return 0;
    const int head = king + Ahead(S);
    return b.m_pKiki[opp][head] > 0 && b.m_pKiki[S][head] == 1 ? Sign(S) : 0;
}

int EvalLanceInHand(const CBoard& b)
{
    const int first = Hand(b, 0, KIND_FU) == 0 && Hand(b, 1, KIND_KYO) > 0;
    const int second = Hand(b, 1, KIND_FU) == 0 && Hand(b, 0, KIND_KYO) > 0;
    return first - second;
}

int EvalLanceFreedom(const CBoard& b)
{
    const std::int16_t* t = P0() + PM::KYOSHA_FREE;
    int sum = 0;
    const int top = b.m_nKindTop[KIND_KYO];
    for (int i = top; i < top + b.m_nKindNum[KIND_KYO]; i++) {
        const CKoma& x = b.m_Koma[i];
        if (x.m_nPos == POS_HAND || x.m_bNari)
            continue;
        const int s = x.m_nOwner, ahead = Ahead(s);
        int n = 0;
        for (int q = x.m_nPos + ahead; !IsWall(b, q) && b.m_pKomaKiki[i][q] != 0; q += ahead) {
            if (b.m_pKiki[s ^ 1][q] < b.m_pKiki[s][q])
                n++;
        }
        sum += Sign(s) * t[n];
    }
    return sum;
}

int EvalPawnOneSide(const CBoard& b)
{
    int rank, oneSide;
    SumPawnTerms(b, &rank, &oneSide);
    return oneSide;
}

int EvalEnteringKing(const CBoard& b, int* pFirst, int* pSecond)
{
    static constexpr int s_nRowWeight[9] = {16, 16, 16, 12, 8, 5, 3, 2, 1};
    int points[2] = {0, 0};
    for (int i = 0; i < b.m_nKomaNum; i++) {
        const CKoma& x = b.m_Koma[i];
        if (x.m_nKind == KIND_OU)
            continue;
        const bool bBig = x.m_nKind == KIND_HI || x.m_nKind == KIND_KAKU;
        if (x.m_nPos == POS_HAND)
            points[x.m_nOwner] += bBig ? 80 : 16;
        else
            points[x.m_nOwner] += (bBig ? 5 : 1) * s_nRowWeight[OwnRow(x.m_nOwner, x.m_nPos)];
    }
    const std::int16_t* t = P0() + PM::NYUUGYOKU_Y_SCORE;
    int v[2];
    for (int s = 0; s < 2; s++) {
        const int king = KingSquare(b, s);
        const int B = king < 0 ? 0 : Min(points[s] / 32, 15);
        v[s] = t[(king < 0 ? 8 : OwnRow(s, king)) * 16 + B];
    }
    *pFirst = v[0];
    *pSecond = v[1];
    return v[0] - v[1];
}

void EvalPawnDropNearKing(const CBoard& b, int* pU, int* pV)
{
    int r[2] = {0, 0};
    for (int s = 0; s < 2; s++) {
        const int king = KingSquare(b, s ^ 1);
        if (Hand(b, s, KIND_FU) == 0 || king < 0)
            continue;
        const int x = PosCol(king);
        if (!b.m_bFu[s][x])
            r[s] += 8;
        if (x - 1 >= 0 && !b.m_bFu[s][x - 1])
            r[s] += 4;
        if (x + 1 <= 8 && !b.m_bFu[s][x + 1])
            r[s] += 4;
    }
    *pU = r[0];
    *pV = r[1];
}

int EvalPawnShortage(const CBoard& b)
{
    const bool bNone0 = Hand(b, 0, KIND_FU) == 0, bNone1 = Hand(b, 1, KIND_FU) == 0;
    if (!bNone0 && !bNone1)
        return 0;
    int c[2] = {0, 0};
    const int top = b.m_nKindTop[KIND_FU];
    for (int i = top; i < top + b.m_nKindNum[KIND_FU]; i++)
        c[b.m_Koma[i].m_nOwner]++;
    return (bNone0 && c[0] < c[1] ? 1 : 0) - (bNone1 && c[0] > c[1] ? 1 : 0);
}

}  // namespace eval
