/*
 * Debug displays that write diagnostics about a board to the shared log. They cover attack tables,
 * position facts (hashes, evaluation cycles, mate and knight-fork checks, book moves, formation
 * values), evaluation parameters, and move lists. The move lists show moves either as the ordering
 * code scores them or as the staged generator hands them out per depth and per phase. Several
 * displays play a move, read the board and take the move back through WithMove, so the board
 * changes during the call and is restored afterwards. Generator displays set up a bare CSSTGen
 * with SetGenerator and pull its moves with Drain.
 */
#include "tools/debug_display.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <memory>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "eval/form.h"
#include "eval/param_manager.h"
#include "eval/position_analysis.h"
#include "opening/book.h"
#include "search/ordering.h"
#include "search/sst_gen.h"
#include "shared/info_window.h"
#include "tools/move_order.h"

namespace debug_display {

namespace {

constexpr COLORREF kPlain = 0x000000;
constexpr COLORREF kHeading = 0x006400;
constexpr COLORREF kNote = 0x800000;
// The cap passed to SetDeductPoints for the candidate list.
constexpr int kDeductCap = 60;
// The depth display prints depths 1 to 16.
constexpr int kDepthRows = 16;
// A staged generator hands out every move of a node once; this bounds a drain that would not end.
constexpr int kDrainMax = 4 * SST_LIST_MAX;

std::string Printf(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
// Measures the length with a first vsnprintf into no buffer, then formats into a string of exactly
// that size. The va_list is copied because the first pass uses it up. Size + 1 lets vsnprintf
// write its terminator into the string's own null slot. A formatting error gives the empty string.
std::string Printf(const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, pFormat, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, pFormat, again);
    va_end(again);
    return text;
}

void Log(const std::string& text, COLORREF colour = kPlain)
{
    OutputLog(text, colour, 0);
}

std::string MoveText(const CSST& sst)
{
    std::string text;
    sst.GetString(text);
    return text;
}

std::string TrimmedMoveText(const CSST& sst)
{
    std::string text = MoveText(sst);
    // A text made only of spaces becomes empty.
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

const char* YesNo(int b)
{
    // Each word carries a trailing space so the next label stays apart.
    return b ? "YES " : "NO ";
}

// The processor's time-stamp counter; a nanosecond clock where there is none.
std::int64_t CycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<std::int64_t>(__rdtsc());
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

int FormValue(CBoard& board, const CBoardInfoSources& sources, int side)
{
    // 0 when there is no form table or SelectForm finds no form for the side.
    if (!sources.m_pFormTable)
        return 0;
    const CForm* pForm = SelectForm(*sources.m_pFormTable, board, side, sources.m_strForm[side]);
    return pForm ? board.EvalForm(side, pForm) : 0;
}

// Makes the move, reads fn(board) and takes the move back.
template <class Fn>
auto WithMove(CBoard& board, const CSST& sst, Fn fn)
{
    // fn sees the board in the position after the move, and its result is kept before UnMove
    // restores the board.
    CBoardUndo undo;
    board.SaveUndo(undo);
    board.Move(sst, undo);
    auto result = fn(board);
    board.UnMove(undo, sst);
    return result;
}

// A generator of one node as the displays ask for it: no hash cell, killers, formations or reply moves.
void SetGenerator(CSSTGen& gen, CBoard& board, int bInCheck, int nPly, int nRest, int nExt)
{
    // Only the board, the check flag, the ply and the rest and extension points vary; every other
    // argument is null or a fixed value.
    gen.Set(&board, bInCheck, nPly, nRest, nExt, 50, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, 0, 0, 0, 0, 0, -1, 0);
}

// Calls fn(move) for every move the generator hands out, until the empty move.
template <class Fn>
int Drain(CSSTGen& gen, CBoard& board, Fn fn)
{
    int n = 0;
    CSST sst;
    while (n < kDrainMax) {
        // Clearing first keeps a previous move from being reported when Next leaves sst empty; an
        // owner of 255 marks the empty move.
        sst.Clear();
        gen.Next(&board, sst);
        if (sst.m_nSrcOwner == 255)
            break;
        fn(sst);
        n++;
    }
    return n;
}

}  // namespace

bool SideToMoveInCheck(const CBoard& board)
{
    // False when the side has no king or its king is not on a board square; otherwise true when
    // the opponent attacks the king's square.
    const int side = board.m_nSide & 1;
    const CKoma* pOu = board.GetOu(side);
    return pOu && IsBoardSquare(pOu->m_nPos) && board.m_pKiki[side ^ 1][pOu->m_nPos] != 0;
}

void ShowKiki(const CBoard& board, int side)
{
    // Any side value is reduced to 0 or 1.
    side &= 1;
    Log(side == 0 ? "先手利き表示 ##############################\r\n"
                  : "後手利き表示 ##############################\r\n",
        kHeading);
    Log(board.DumpKiki(side));
    for (int i = 0; i < board.m_nKomaNum && i < KOMA_MAX; i++) {
        const CKoma& koma = board.m_Koma[i];
        if (koma.m_nOwner == side)
            Log(koma.GetString() + "\r\n" + board.DumpKomaKiki(i) + "\r\n");
    }
}

void FindFreeCaptures(const CBoard& board, int flags[2])
{
    flags[0] = flags[1] = 0;
    for (int i = 0; i < board.m_nKomaNum && i < KOMA_MAX; i++) {
        const CKoma& target = board.m_Koma[i];
        if (!IsBoardSquare(target.m_nPos))
            continue;
        const int owner = target.m_nOwner & 1;
        const int taker = owner ^ 1;
        const int pos = target.m_nPos;
        // At most KIKI_LIST_MAX attackers are examined, even when the count is larger.
        const int nAttackers = std::min<int>(board.m_pKiki[taker][pos], KIKI_LIST_MAX);
        if (nAttackers == 0)
            continue;
        bool bFree = board.m_pKiki[owner][pos] == 0;
        // An undefended target counts at once. A defended unpromoted pawn never counts. Any other
        // defended target counts when one of its attackers has a larger kind value than the
        // target.
        if (!bFree && !(target.m_nKind == KIND_FU && !target.m_bNari)) {
            for (int j = 0; j < nAttackers && !bFree; j++) {
                const int attacker = board.m_pKikiKomaList[taker][pos][j];
                bFree = attacker < KOMA_MAX && board.m_Koma[attacker].m_nKind > target.m_nKind;
            }
        }
        // Only the taking side is flagged: an undefended gote piece under sente attack sets
        // flags[0].
        if (bFree)
            flags[taker] = 1;
    }
}

std::string BookMovesText(const CBook& book, const CBoard& board)
{
    const CBookNode* pNode = book.FindNode(board);
    // The empty string makes the caller log nothing.
    if (!pNode || pNode->GetCount() == 0)
        return std::string();
    std::string text = "定跡手：";
    for (int j = 0; j < pNode->GetCount(); j++) {
        const CBookMove* pMove = pNode->GetMove(j);
        CSST sst;
        // Moves that do not convert are skipped but keep their index j, so the numbering can show
        // gaps.
        if (!pMove || !pMove->ToSST(sst, board))
            continue;
        text += Printf("%d:", j) + MoveText(sst) + Printf("(%d),  ", pMove->m_nFlag);
    }
    return text + "\r\n";
}

void ShowBoardInfo(CBoard& board, const CBoardInfoSources& sources)
{
    board.Evaluate(nullptr, nullptr, 1);
    Log(Printf("ハッシュ Hash:%" PRIX64 "  Pack:%u\r\n", board.m_nHash, board.MochigomaPack));

    // Raw time-stamp counts on x86, nanoseconds elsewhere, for the second Evaluate alone.
    const std::int64_t nStart = CycleCounter();
    board.Evaluate(nullptr, nullptr, 0);
    const std::int64_t nCycles = CycleCounter() - nStart;
    Log(Printf("評価関数のサイクル数:%" PRId64 "\r\n", nCycles));

    // The material is recomputed before it is logged, so the value shown is the fresh one.
    board.CalcMaterial();
    Log(Printf("駒得再計算:%d\r\n", board.m_nKomaToku));

    std::uint64_t hash[2] = {0, 0};
    board.CalcSimilarHash(0, &hash[0]);
    board.CalcSimilarHash(1, &hash[1]);
    Log(Printf("類似ハッシュ 先手が攻め  Hash:%" PRIX64 " \r\n", hash[0]));
    Log(Printf("類似ハッシュ 後手が攻め  Hash:%" PRIX64 "\r\n", hash[1]));
    Log(Printf("相手を詰める評価値:   先手：%.1f　後手：%.1f\r\n", board.GetTsumeLikelihood(0),
               board.GetTsumeLikelihood(1)));
    Log(Printf("簡易詰みチェック: %d\r\n", board.HasWeakSquareNearKing()));

    std::string forks = "桂馬で両取りチェック:";
    for (int i = 0; i < board.m_nKomaNum && i < KOMA_MAX; i++) {
        const CKoma& koma = board.m_Koma[i];
        // Only unpromoted knights on board squares are checked for a fork.
        if (koma.m_nKind == KIND_KEI && !koma.m_bNari && IsBoardSquare(koma.m_nPos) && board.IsKeimaFork(i) == 1)
            forks += koma.GetString() + "  ";
    }
    Log(forks + "\r\n");

    CSST mate;
    // Both checks share the same mate move; only their flags are logged.
    const int bMate0 = board.FindMate1Ply(0, mate);
    const int bMate1 = board.FindMate1Ply(1, mate);
    Log(std::string("先手が詰み:") + YesNo(bMate0) + "後手が詰み:" + YesNo(bMate1) + "\r\n");
    Log(std::string("駒損しない王手ができるか？:") + YesNo(board.HasKingAttackSquare()) + "\r\n");

    int free[2];
    FindFreeCaptures(board, free);
    Log(Printf("ただで取れる駒があるか？ 先手:%d 後手:%d\r\n", free[0], free[1]));

    if (sources.m_pBook) {
        const std::string book = BookMovesText(*sources.m_pBook, board);
        if (!book.empty())
            Log(book);
    }
    Log("PINされている駒：" + board.GetPinnedKomaText() + "\r\n");
    const int nForm0 = FormValue(board, sources, 0);
    const int nForm1 = FormValue(board, sources, 1);
    Log(Printf("囲い評価 先手:%d 後手:%d\r\n", nForm0, nForm1));
}

void ShowEvalParams(const CShogiParamManager& params)
{
    const char* const szLine = "-----------------------------------------------------\r\n";
    Log(szLine);
    Log("■思考ルーチンパラメータ\r\n");
    params.DumpP0();
    params.DumpPC();
    Log(szLine);
}

void GenCandidateMoves(CBoard& board, CSSTBase& list)
{
    const int side = board.m_nSide & 1;
    // Collects every move of the side to move. When that side is in check, the list is compacted
    // in place, in the same order, to the moves for which IsOute(side ^ 1) is 0 after the move.
    list.GenAll(board, side, 0, 0);
    if (!SideToMoveInCheck(board))
        return;
    int n = 0;
    for (int i = 0; i < list.m_nSize; i++) {
        const CSST sst = list[i];
        if (WithMove(board, sst, [&](CBoard& after) { return after.IsOute(side ^ 1); }) == 0)
            list[n++] = sst;
    }
    list.m_nSize = n;
}

void SetCandidateDeductions(CSSTBase& list)
{
    list.SetDeductPoints(kDeductCap);
}

void ShowMoveCandidates(CBoard& board, int bSorted)
{
    const int side = board.m_nSide & 1;
    // A heap buffer of SST_LIST_MAX moves backs the list.
    auto pMoves = std::make_unique<CSST[]>(SST_LIST_MAX);
    CSSTBase list(pMoves.get(), SST_LIST_MAX);
    GenCandidateMoves(board, list);

    COrderingAnalysis analysis;
    // The analysis is reset and filled by Analyze, dumped, and then used by each CalcScore.
    analysis.Reset(0, 0);
    board.Analyze(&analysis.m_Analysis, nullptr);
    analysis.m_Analysis.Dump(&board);
    for (int i = 0; i < list.m_nSize; i++)
        list[i].CalcScore(board, nullptr, nullptr, nullptr, &analysis, nullptr, 0, 1, 1000, 0);
    // The steps run in order: the scores, the evaluation gain when bSorted is zero, the selection
    // order, and the deductions that follow from that order.
    if (!bSorted)
        list.AddEvalGain(board, nullptr, nullptr);
    SelectionOrder(list);
    SetCandidateDeductions(list);

    const int nBefore = board.Evaluate(nullptr, nullptr, 0);
    Log(" 指し手  1手目評価  指手評価  盤面評価  減点\r\n");
    Log("---------------+--+----\r\n");
    for (int i = 0; i < list.m_nSize; i++) {
        const CSST& sst = list[i];
        // Scoring a copy captures the detail text without changing the listed score.
        CSST again = sst;
        std::string detail;
        const int nAgain = again.CalcScore(board, nullptr, nullptr, nullptr, &analysis, &detail, 0, 1, 1000, 0);
        const int nAfter = WithMove(board, sst, [](CBoard& after) { return after.Evaluate(nullptr, nullptr, 0); });
        // The gain is seen from the side to move. For gote, an evaluation of 100 before and 40
        // after gives +60.
        const int nGain = side == 0 ? nAfter - nBefore : nBefore - nAfter;
        Log(Printf("%3d: %s[%4d] [%4d] [%4d] [%3d] %s\r\n", i, MoveText(sst).c_str(), sst.m_nScore, nAgain, nGain,
                   sst.m_nDeductPoint, detail.c_str()));
    }
    Log("\r\n");
}

void ShowMoveCandidatesByDepth(CBoard& board)
{
    board.CalcProgress(1);
    const int bInCheck = SideToMoveInCheck(board) ? 1 : 0;
    Log("深さによる指し手表示   ", kNote);
    Log("[nGenPhase, nScore, nDeductPoint]\r\n");
    auto pGen = std::make_unique<CSSTGen>();
    for (int k = 1; k <= kDepthRows; k++) {
        // The points fall 20 per depth: depth 1 has 160 and depth 9 has 0. From depth 10 on, the
        // shortfall becomes extension points: depth 10 gives rest 0 and extension 20, and depth 16
        // gives extension 140.
        const int n = 160 - 20 * (k - 1);
        const int nRest = n >= 0 ? n : 0;
        const int nExt = n >= 0 ? 0 : -n;
        std::string line;
        int nNumber = 0;
        // The one generator object is set up afresh for each depth.
        SetGenerator(*pGen, board, bInCheck, k, nRest, nExt);
        Drain(*pGen, board, [&](const CSST& sst) {
            line += Printf("%d:%s[%d,%d,%d] ", ++nNumber, TrimmedMoveText(sst).c_str(), sst.m_nGenPhase, sst.m_nScore,
                           sst.m_nDeductPoint);
        });
        Log(Printf("深さ：%d  nExtPoint : %d  残りポイント：%d  指し手数:%d\r\n", k, nExt, nRest, nNumber));
        Log(line + "\r\n");
    }
    Log("\r\n");
}

void ShowMovesByPhase(CBoard& board)
{
    board.CalcProgress(1);
    const int bInCheck = SideToMoveInCheck(board) ? 1 : 0;
    Log("\r\n");
    Log("------------------------------------------\r\n");
    Log("■フェーズ毎の指し手表示（前のフェーズで生成された手は生成されない） ", kNote);
    Log("[nScore, nDeductPoint]");
    auto pGen = std::make_unique<CSSTGen>();
    SetGenerator(*pGen, board, bInCheck, 1, 180, 35);
    std::string text;
    int nPhase = -1;
    int nNumber = 0;
    Drain(*pGen, board, [&](const CSST& sst) {
        // A heading starts the first phase and every change of phase, and the numbering restarts
        // at each one.
        if (nNumber == 0 || sst.m_nGenPhase != nPhase) {
            nPhase = sst.m_nGenPhase;
            text += Printf("\r\nフェーズ[%02d] ", nPhase);
            nNumber = 0;
        }
        text += Printf("%d:%s[%d,%d] ", ++nNumber, TrimmedMoveText(sst).c_str(), sst.m_nScore, sst.m_nDeductPoint);
    });
    Log(text + "\r\n");
    Log("\r\n");
}

}  // namespace debug_display
