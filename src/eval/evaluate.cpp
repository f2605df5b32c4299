// CBoard::Evaluate: the static evaluation from the first player's point of view, with its level staging,
// the evaluation cache, the clamp and the printed report.
//
// Low levels return early with a cheap sum, corrected for the terms they leave out; levels 12 and above
// (the time-control levels 41-47 among them) and printed evaluations compute every term. Every returned
// value stays within +-29,899 so that it never reads as a mate; only a king capture or a mate returns
// +-30,000. Only full evaluations go through the cache, keyed by the position and the two formations,
// so a value is never reused for another level's staging or another pair of formations.
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

#include "board/board.h"
#include "eval/evaluate.h"
#include "shared/info_window.h"
#include "shared/utility.h"

using namespace eval;

namespace eval {

int EvalFormTerm(CBoard& b, int side, CForm* pForm)
{
    // Without a chosen formation the side is not scored on its castle.
    if (pForm == nullptr)
        return 0;
    return b.EvalForm(side, pForm);
}

}  // namespace eval

namespace {

constexpr int STAGED_LEVEL_MAX = 11;  // levels up to this one return a staged sum

// A staged sum held within the evaluation range (a low level never returns a mate-like score).
inline int Staged(int f) { return f > EVAL_MAX ? EVAL_MAX : (f < -EVAL_MAX ? -EVAL_MAX : f); }
inline int Staged(double f) { return Staged(static_cast<int>(f)); }

// The number of kinds from rook to lance each side holds, from one compare of both sides' counts.
inline void HeldKinds(const CBoard& b, int* pKinds)
{
#if defined(__SSE2__)
    static_assert(KIND_NUM == 8 && KIND_HI == 1 && KIND_KYO == 6);
    const __m128i counts =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b.m_nMochigomaNum[0])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b.m_nMochigomaNum[1])));
    const unsigned held = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, _mm_setzero_si128())));
    pKinds[0] = g_ByteBitCount.m_nCount[held & 0x7E];
    pKinds[1] = g_ByteBitCount.m_nCount[held >> 8 & 0x7E];
#else
    for (int s = 0; s < 2; s++) {
        pKinds[s] = 0;
        for (int kind = KIND_HI; kind <= KIND_KYO; kind++)
            pKinds[s] += Hand(b, s, kind) > 0;
    }
#endif
}

// Every term of one evaluation, for the report.
struct CEvalTerms {
    int material, hand, formation;
    int bishopFree, bishopCant, oneSideHorse, headDefence;
    int exRaw, ex, exOldRaw, exOld, target;
    int guard0, guard1, g;
    int n;
    int r0, r1, k24, t1, t2, t3, kk;
    int s0, s1, l0, l1, hasami1, hasami2;
    int fuCount, typeCount;
    int check[8], evasions;
    int kp, kkAbs, km, kpp, komaPos, adjacent, kikiSt, pawnDrop;
    int knightDrop, goldDrop, rookFree, rookCant, oneSideDragon, lanceInHand, lanceFree, pawnRank, pawnOneSide,
        silver, lancePin, entering, entering0, entering1;
    int sujiFu, u, v, goldSilver, knight, fuKire;
};

void Appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string& out, const char* format, ...)
{
    char line[768];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out += line;
}

void PrintReport(const CBoard& b, const CEvalTerms& t, int value)
{
    std::string r = "=========================\r\n";
    r += b.m_nPhase == 0 ? "フェーズ：序盤" : (b.m_nPhase == 2 ? "フェーズ：中盤" : "フェーズ：終盤");
    Appendf(r, "(%d)\r\n", b.m_nProgress);
    Appendf(r, "駒得(盤駒):%d  駒得(持ち駒):%d\r\n", t.material, t.hand);
    Appendf(r, "互いの持ち駒の歩の数の組み合わせ:%d\r\n", t.fuCount);
    Appendf(r, "持ち駒の種類の数:%d\r\n", t.typeCount);
    Appendf(r, "盤面駒交換値:%d(%d), 旧:%d(%d) ", t.ex, t.exRaw, t.exOld, t.exOldRaw);
    r += "対象の駒:";
    if (t.target >= 0 && t.target < b.m_nKomaNum)
        r += b.m_Koma[t.target].GetString();
    r += "\r\n";
    Appendf(r, "次に成れそう:%d\r\nKP(相対/絶対):%d\r\nKK絶対:%d\r\nK-利き:%d\r\nKM:%d\r\nKPP:%d\r\n", t.n, t.kp,
            t.kkAbs, t.kk, t.km, t.kpp);
    Appendf(r, "盤上の駒位置:%d\r\n隣接する２駒関係:%d\r\n駒の種類ごとの利き状態:%d\r\n", t.komaPos, t.adjacent,
            t.kikiSt);
    Appendf(r, "歩を打てる筋の玉とのX軸の相対位置:%d\r\n", t.pawnDrop);
    Appendf(r, "玉の守り:%d (先手:%d  後手:%d)\r\n", t.g, t.guard0, t.guard1);
    Appendf(r, "玉の守り 玉周り24近傍:%d (先手:%d  後手:%d)\r\n", t.k24, t.r0, t.r1);
    Appendf(r,
            "玉の守り 自分と相手の利き数の総和の組み合わせ:%d お互いの自分の利き数の総和の組み合わせ:%d "
            "お互いの相手の利き数の総和の組み合わせ:%d\r\n",
            t.t1, t.t2, t.t3);
    Appendf(r, "玉の守り 挟み込み1 王の両側に相手の利きがある:%d (先手:%d  後手:%d)\r\n", t.hasami1, t.s0, t.s1);
    Appendf(r, "玉の守り 挟み込み2 王の両側に相手の利きが勝っている:%d (先手:%d  後手:%d)\r\n", t.hasami2, t.l0,
            t.l1);
    Appendf(r,
            "王手:%d 王手受け手数(1手:%d 2手:%d 3手:%d 4手:%d 5手以上:%d) 王手の駒を取れる:%d "
            "王手の駒が飛び駒(合い駒できる):%d\r\n",
            t.check[0], t.check[1], t.check[2], t.check[3], t.check[4], t.check[5], t.check[6], t.check[7]);
    Appendf(r, "王手をかけられている時に指し手の数:%d\r\n", t.evasions);
    Appendf(r, "香車持ち駒評価:%d\r\n", t.lanceInHand);
    Appendf(r, "飛車の自由度:%d 動けない場合:%d 片方のみ龍がある:%d\r\n", t.rookFree, t.rookCant, t.oneSideDragon);
    Appendf(r, "角の自由度:%d 動けない場合:%d 片方のみ馬がある:%d 角頭の防御:%d\r\n", t.bishopFree, t.bishopCant,
            t.oneSideHorse, t.headDefence);
    Appendf(r, "香車の自由度:%d\r\n", t.lanceFree);
    Appendf(r, "歩の位取り:%d  相手側に歩がない筋:%d\r\n", t.pawnRank, t.pawnOneSide);
    Appendf(r, "銀の働き:%d\r\n香車でピン:%d\r\n", t.silver, t.lancePin);
    Appendf(r, "入玉の評価:%d (先手:%d 後手:%d)\r\n", t.entering, t.entering0, t.entering1);
    Appendf(r, "相手玉の筋に歩打:%d (先手:%d 後手:%d)\r\n", t.sujiFu, t.u, t.v);
    Appendf(r, "守りの金銀の総和:%d\r\n桂馬評価:%d\r\n歩切れ:%d\r\n", t.goldSilver, t.knight, t.fuKire);
    Appendf(r, "■■■ 盤面評価値 : %d ■■■\r\n", value);
    OutputLog(r, 0x000000, 0);
}

}  // namespace

int CBoard::Evaluate(CForm* pFormSente, CForm* pFormGote, int bPrint)
{
    CEvalEngineValues& ed = *g_pEvalValues;
    const std::int16_t* p0 = ed.m_ParamManager.P0;
    const std::int16_t* pc = ed.m_ParamManager.PC;
    const int level = ed.m_nLevel;
    const bool bStaged = !bPrint;  // a printed evaluation computes every term
    const std::uint64_t formKey = CEvalTPT::FormKey(pFormSente, pFormGote);

    // 1. Report header, or the cache for a full evaluation.
    if (bPrint) {
        OutputLog("\r\n＋＋＋　盤面評価情報　＋＋＋\r\n", 0x000000, 0);
    } else if (level > STAGED_LEVEL_MAX) {
        const int cached = ed.m_EvalTPT.Probe(*this, formKey);
        if (cached != CEvalTPT::NOT_FOUND)
            return cached;
    }
    // 2-3. Progress, and a king the side to move can capture.
    const int p = Min(m_nProgress, 180);
    const int side = m_nSide;
    const int enemyKing = KingSquare(*this, side ^ 1);
    if (enemyKing >= 0 && m_pKiki[side][enemyKing] != 0)
        return side == 0 ? KING_CAPTURE_SCORE : -KING_CAPTURE_SCORE;

    CEvalTerms t{};
    // 4. Hand, from the derived copy of MOCHIGOMA_VAL by count (0 for a count of 0).
    for (int kind = KIND_HI; kind <= KIND_FU; kind++) {
        const std::int16_t* value = ed.m_ParamManager.m_HandValue[kind];
        t.hand += value[Hand(*this, 0, kind)] - value[Hand(*this, 1, kind)];
    }
    // 5. Board material, worth more early in the game. A full evaluation takes the other piece-by-piece
    // sums from the same pass over the pieces now.
    const bool bFull = level > STAGED_LEVEL_MAX || bPrint;
    CPieceTermSums pieceSums;
    int mat = 0;
    // A full evaluation's attack cells, made once for the piece terms and the king-attack term.
    std::optional<CAttackCells> cells;
    if (bFull) {
        cells.emplace(*this);
        SumPieceTerms(*this, *cells, &pieceSums);
        mat = pieceSums.m_nMaterial;
    } else {
        // Kind by kind from the kind runs of the piece list, the kings' run left out.
        for (int kind = KIND_HI; kind <= KIND_FU; kind++) {
            const std::int16_t* value = pc + PM::KOMA_VAL + kind * 2;  // unpromoted, promoted
            for (int i = m_nKindTop[kind], end = i + m_nKindNum[kind]; i < end; i++) {
                const CKoma& k = m_Koma[i];
                if (k.m_nPos != POS_HAND)
                    mat += Sign(k.m_nOwner) * value[k.m_bNari];
            }
        }
    }
    t.material = static_cast<int>((1.2 - p / 900.0) * mat);
    int f = t.material + t.hand;
    // 6. Formations, in the opening and middle game.
    if (p < 160) {
        const int fs = EvalFormTerm(*this, 0, pFormSente), fg = EvalFormTerm(*this, 1, pFormGote);
        const int w = level > STAGED_LEVEL_MAX ? 585 : 35 * level + 165;
        t.formation = (w * (fs - fg)) / 500;
        f += t.formation;
    }
    // 7. Bishops.
    {
        int forward, backward;
        EvalBishop(&forward, &backward, &t.bishopCant, &t.oneSideHorse, &t.headDefence);
        t.bishopFree = p0[PM::KAKU_FREE_FORW] * forward + p0[PM::KAKU_FREE_BACK] * backward;
        t.bishopCant *= p0[PM::KAKU_CANT_MOVE];
        t.oneSideHorse *= p0[PM::ONE_SIDE_UMA];
        f += t.bishopFree + t.bishopCant + t.oneSideHorse + t.headDefence;
    }
    if (level <= 1 && bStaged)
        return Staged(f);

    // 9. Exchange value of the side to move.
    t.exRaw = CalcExchangeValue(side, &t.target);
    t.ex = t.exRaw * p0[PM::KOMA_KOKAN_K] / 1000;
    f += t.ex;
    if (bPrint) {
        int oldTarget;
        t.exOldRaw = CalcExchangeValueOld(side, &oldTarget);
        t.exOld = t.exOldRaw * p0[PM::KOMA_KOKAN_K] / 1000;
    }
    if (level <= 2 && bStaged)
        return Staged(f - 0.7 * t.ex);

    // 10. King guard.
    t.guard0 = EvalKingGuard(0, pFormSente, pFormGote, bPrint);
    t.guard1 = EvalKingGuard(1, pFormSente, pFormGote, bPrint);
    t.g = static_cast<int>((t.guard0 + t.guard1) * (p / 225.0 + 0.8));
    f += t.g;
    if (level <= 3 && bStaged)
        return Staged(f - 0.4 * t.ex - 0.9 * t.g);
    if (level == 4 && bStaged)
        return Staged(f - 0.2 * t.ex - 0.8 * t.g);

    // 11. Promotion threats.
    t.n = EvalPromotionThreat() * p0[PM::NARI_K] / 256;
    f += t.n;
    if (level <= 5 && bStaged)
        return Staged(f - 0.1 * t.ex - 0.75 * t.g - 0.5 * t.n);

    // 12. The neighbourhood of both kings.
    int a0, b0, a1, b1;
    t.r0 = EvalKing24(0, &a0, &b0, &t.s0, &t.l0, bPrint);
    t.r1 = EvalKing24(1, &a1, &b1, &t.s1, &t.l1, bPrint);
    t.k24 = static_cast<int>((t.r0 + t.r1) * (p / 450.0 + 0.8));
    t.t1 = static_cast<int>((p0[PM::OU_KIKI_SUM_BOTH + a0 * 32 + b0] - p0[PM::OU_KIKI_SUM_BOTH + a1 * 32 + b1]) * 1.28);
    t.t2 = static_cast<int>(p0[PM::OU_KIKI_SUM_OWN + a0 * 32 + a1] * 1.28);
    t.t3 = static_cast<int>(p0[PM::OU_KIKI_SUM_ENEMY + b1 * 32 + b0] * 1.28);
    t.kk = bFull ? SumKingKiki(*this, *cells, bPrint) : EvalKingKiki(bPrint);
    f += t.k24 + t.t1 + t.t2 + t.t3 + t.kk;
    if (level <= 6 && bStaged)
        return Staged(f);

    // 13. Enemy control on both sides of a king.
    t.hasami1 = (t.s0 - t.s1) * p0[PM::OU_DIFFENCE_HASAMI1];
    t.hasami2 = (t.l0 - t.l1) * p0[PM::OU_DIFFENCE_HASAMI2];
    f += t.hasami1 + t.hasami2;
    // 14-15. Pawns and kinds in hand.
    t.fuCount = p0[PM::MOCHIGOMA_FU_COUNT + Min(Hand(*this, 0, KIND_FU), 3) * 4 + Min(Hand(*this, 1, KIND_FU), 3)];
    int heldKinds[2];
    HeldKinds(*this, heldKinds);
    for (int s = 0; s < 2; s++) {
        const int k = heldKinds[s];
        const int h = Hand(*this, s, KIND_FU) > 0 ? 1 : 0;
        t.typeCount += Sign(s) * (p0[PM::MOCHIGOMA_TYPE_COUNT + h * 8 + k] + p0[PM::MOCHIGOMA_TYPE_COUNT + 16 + k + h]);
    }
    f += t.fuCount + t.typeCount;

    // 16. The side to move in check: its evasions, and how the check can be met.
    t.evasions = -1;
    const int ownKing = KingSquare(*this, side);
    if (ownKing >= 0 && m_pKiki[side ^ 1][ownKing] != 0) {
        CSST storage[600];
        CSSTBase list(storage, 600);
        list.GenEvasions(*this, side, 1);
        const int e = list.m_nSize;
        if (e == 0)
            return side == 0 ? -KING_CAPTURE_SCORE : KING_CAPTURE_SCORE;
        t.evasions = e;
        int flag[8] = {1, e == 1, e == 2, e == 3, e == 4, e >= 5, 0, 0};
        // The checking piece: the first piece of the checking side that attacks the king directly.
        const int enemy = side ^ 1;
        for (int i = 0; i < m_pKiki[enemy][ownKing] && i < KIKI_LIST_MAX; i++) {
            const int c = m_pKikiKomaList[enemy][ownKing][i];
            const std::uint8_t entry = m_pKomaKiki[c][ownKing];
            if (entry == 0 || entry >= KIKI_XRAY)
                continue;
            const int cpos = m_Koma[c].m_nPos;
            if (m_pKiki[side][cpos] > m_pKiki[enemy][cpos])
                flag[6] = 1;
            else if (entry >= KIKI_SLIDE &&
                     (Abs(PosRow(cpos) - PosRow(ownKing)) > 1 || Abs(PosCol(cpos) - PosCol(ownKing)) > 1))
                flag[7] = 1;
            break;
        }
        static constexpr int s_nCheckParam[8] = {PM::OUTE, PM::OUTE_AVOID1, PM::OUTE_AVOID2, PM::OUTE_AVOID3,
                                                 PM::OUTE_AVOID4, PM::OUTE_AVOID_MANY, PM::OUTE_KOMA_CAN_GET,
                                                 PM::OUTE_TOBI_KOMA};
        for (int i = 0; i < 8; i++) {
            t.check[i] = Sign(side) * flag[i] * p0[s_nCheckParam[i]];
            f += t.check[i];
        }
    }

    // 17. Pieces against both kings (a full evaluation summed them with the material).
    if (bFull) {
        t.kp = WeighKP(p, bPrint, pieceSums.m_nKp);
    } else {
        t.kp = EvalKP(p, bPrint);
    }
    f += t.kp;
    if (level <= 7 && bStaged)
        return Staged(f - 0.7 * t.kp);
    if (level <= 9 && bStaged)
        return Staged(f);

    // 18. Kings and pairs.
    t.kkAbs = EvalKKAbs(*this);
    t.km = EvalKM();
    t.kpp = EvalKPP();
    f += t.kkAbs + t.km + t.kpp;
    // 19. Piece squares and neighbours.
    t.komaPos = static_cast<int>((bFull ? pieceSums.m_nKomaPos : EvalKomaPos(*this)) * (1 - p / 900.0));
    t.adjacent = static_cast<int>((bFull ? pieceSums.m_nAdjacent : EvalAdjacent()) * (p / 900.0 + 0.8));
    f += t.komaPos + t.adjacent;
    if (level <= 10 && bStaged)
        return Staged(f);

    // 20. Attack states and pawn-drop files.
    t.kikiSt = static_cast<int>((bFull ? pieceSums.m_nKikiState : EvalKomaKikiState(*this)) * (p / 450.0 + 0.8));
    t.pawnDrop = EvalPawnDropFiles();
    f += t.kikiSt + t.pawnDrop;
    // 21. Piece terms.
    t.knightDrop = EvalKnightDropCheck(*this) * p0[PM::KEIMA_OUTE];
    t.goldDrop = EvalGoldDropHead(*this) * p0[PM::GYOKUTOU_KIN_OUTE];
    {
        int forward, sideways, backward, cant, oneSide;
        EvalRook(&forward, &sideways, &backward, &cant, &oneSide);
        t.rookFree = p0[PM::HISHA_FREE_FORW] * forward + p0[PM::HISHA_FREE_HORZ] * sideways +
                     p0[PM::HISHA_FREE_BACK] * backward;
        t.rookCant = p0[PM::HISHA_CANT_MOVE] * cant;
        t.oneSideDragon = p0[PM::ONE_SIDE_RYU] * oneSide;
    }
    t.lanceInHand = EvalLanceInHand(*this) * p0[PM::FU_KIRE_KYOSHA];
    t.lanceFree = EvalLanceFreedom(*this);
    {
        int rank;
        SumPawnTerms(*this, &rank, &t.pawnOneSide);
        t.pawnRank = static_cast<int>(rank * (1 - p / 900.0));
    }
    t.silver = EvalSilver();
    t.lancePin = EvalLancePin() * p0[PM::KYOSHA_PIN_K];
    if (p >= 120)
        t.entering = EvalEnteringKing(*this, &t.entering0, &t.entering1);
    f += t.knightDrop + t.goldDrop + t.rookFree + t.rookCant + t.oneSideDragon + t.lanceInHand + t.lanceFree +
         t.pawnRank + t.pawnOneSide + t.silver + t.lancePin + t.entering;
    if (level <= STAGED_LEVEL_MAX && bStaged)
        return Staged(f);

    // 22. Last terms.
    EvalPawnDropNearKing(*this, &t.u, &t.v);
    t.sujiFu = (t.u - t.v) * p0[PM::OU_SUJI_UCHI_FU];
    t.goldSilver = EvalGoldSilverDefence();
    t.knight = EvalKnight();
    t.fuKire = EvalPawnShortage(*this) * p0[PM::FU_KIRE];
    f += t.sujiFu + t.goldSilver + t.knight + t.fuKire;

    // 23. Clamp.
    int value = f;
    if (f <= -(EVAL_MAX + 1) || f >= EVAL_MAX + 1) {
        value = f < 0 ? -EVAL_MAX : EVAL_MAX;
        char line[96];
        std::snprintf(line, sizeof(line), "[ERR] 評価値がオーバーフローした! %d ⇒ %d\r\n", f, value);
        OutputLog(line, 0x000000, 0);
    }
    // 24-25. Report; the cache takes every value computed with the full set of terms.
    if (bPrint)
        PrintReport(*this, t, value);
    if (level > STAGED_LEVEL_MAX)
        ed.m_EvalTPT.Store(*this, value, formKey);
    return value;
}
