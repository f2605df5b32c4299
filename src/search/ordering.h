// The analysis record the move-ordering values read: the node's position analysis followed by the two
// threat flags of the node (the side to move is under a mate threat; the side that made the last move
// is). Callers without a threat search keep both flags 0. And the per-node facts of the ordering values,
// worked out once for a whole move list instead of once per move.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "eval/position_analysis.h"

class CBoard;
class CForm;
class CSST;

struct COrderingAnalysis {
    CPositionAnalysis m_Analysis;
    int m_bThreat;           // Ts: the side to move is under a mate threat
    int m_bMoverThreatened;  // To: the side that made the previous move is under a mate threat

    void Reset(int bThreat, int bMoverThreatened)
    {
        m_Analysis.Reset();
        m_bThreat = bThreat;
        m_bMoverThreatened = bMoverThreatened;
    }
    bool IsAnalyzed() const { return m_Analysis.m_bAnalyzed != 0; }
};

// An exact quotient floor(n / d) for a divisor fixed over a node, by a multiplication and a shift: with
// l = ceil(log2 d) and m = floor(2^(63 + l) / d) + 1 (below 2^64), m d exceeds 2^(63 + l) by at most
// d <= 2^l, so n m / 2^(63 + l) exceeds n / d by less than 1 / d for every n in [0, 2^41) and its floor is
// floor(n / d). The high half of the 128-bit product 2n m is that floor shifted left by l. Working out m
// takes a 128-bit division, so Set keeps m while the divisor stays the same.
struct COrderingDivisor {
    std::uint32_t m_nD = 1;
    int m_nShift = 0;
    std::uint64_t m_nMagic = (std::uint64_t{1} << 63) + 1;

    void Set(std::uint32_t d)
    {
        if (d == m_nD)
            return;
        m_nD = d;
        m_nShift = d > 1 ? std::bit_width(d - 1) : 0;
        m_nMagic = static_cast<std::uint64_t>((static_cast<unsigned __int128>(1) << (63 + m_nShift)) / d) + 1;
    }
    std::int64_t Div(std::int64_t n) const
    {
        const auto hi = static_cast<std::uint64_t>(
            static_cast<unsigned __int128>(static_cast<std::uint64_t>(2 * n)) * m_nMagic >> 64);
        return static_cast<std::int64_t>(hi >> m_nShift);
    }
};

// What CSST::CalcScore reads of the position and of its arguments that is the same for every move of a
// list: the progress quantities, both kings, the analysis pointers and flags, the given previous and
// threat moves, and the best-move statistics' rows with their totals (read once for the list).
struct COrderingNode {
    const CSST* m_pPrev = nullptr;                  // the previous move, null unless given
    const CSST* m_pThreat = nullptr;                // the threat move, null unless given
    const CForm* m_pForm = nullptr;                 // the own formation, null without weights
    const COrderingAnalysis* m_pAnalysis = nullptr; // as passed
    const CPositionAnalysis* m_pA = nullptr;        // the analysis when analysed, else null
    int m_nTs = 0, m_nTo = 0;                       // the two threat flags (0 without a record)
    int m_nPly = 0, m_nRest = 0;
    int m_nProgress = 0;                            // P: the progress capped at 180
    double m_dF = 0, m_dG = 1, m_dK = 3.2;          // P / 180, 1 - f, 3.2 - 0.01 P
    const std::int8_t* m_pKindTerm = nullptr;       // the piece-kind term by code at P, null when P < 0
    // The attack value's progress scales: of the analysis' square weights, and its enemy-king term for
    // the new squares next to that king (8, or 30 when the mover also attacks one of them).
    double m_dWeightScale = 0.8;
    int m_nKingAttack8 = 0, m_nKingAttack30 = 0;
    int m_nKing[2] = {-1, -1};                      // king squares (-1 without a king)
    int m_nKingCol[2] = {5, 5}, m_nKingRow[2] = {5, 5};  // 5 without a king
    int m_nKingIndex[2] = {-1, -1};                 // the king among the first two pieces, for the attack value
    // The rows the attack value reads on every square, in the board the node was set on (rows of zeros
    // stand in for what is missing): the previous move's piece's attacks, the attacks of each side's
    // enemy king (by the mover's side) and the analysis' square weights.
    const std::uint8_t* m_pPrevCode = nullptr;
    const std::uint8_t* m_pEnemyKingCode[2] = {nullptr, nullptr};
    const int* m_pSquareWeight = nullptr;
    bool m_bKingAttacked[2] = {false, false};       // the king stands attacked by the other side
    int m_nCastleTerm = 0;                          // the castle-breaking term of a move that breaks it
    // Best-move statistics (null rows when not read).
    const std::uint32_t* m_pByPly = nullptr;        // [16][81] of the ply, its total above 0
    COrderingDivisor m_PlyTotal;
    const std::uint32_t* m_pBySide[2] = {nullptr, nullptr};     // [16][81], side total above 0
    const std::uint32_t* m_pBySquares[2] = {nullptr, nullptr};  // [82][81]
    COrderingDivisor m_SideTotal[2];

    // Everything from the position and the arguments of CalcScore.
    void Set(const CBoard& board, const CSST* pPrev, const CSST* pThreat, const CForm* pForm,
             const COrderingAnalysis* pAnalysis, int bHistory, int nPly, int nRest);
    // Only what the attack value reads (CSST::CalcAttackScore's arguments).
    void SetForAttack(const CBoard& board, const CSST* pPrev, double k, const COrderingAnalysis* pAnalysis,
                      int nProgress);
};

namespace ordering {
// The attack value of a move (CSST::CalcAttackScore) on the node's facts.
int AttackScore(const CSST& m, const CBoard& board, int h, const COrderingNode& node, std::string* pDetail);
// The same for a move other than a pass, one function per side and piece code (the kind, plus 8 when the
// piece stands promoted after the move), indexed by side times 16 plus that code.
using FAttackScore = int (*)(const CSST& m, const CBoard& board, int h, const COrderingNode& node,
                             std::string* pDetail);
extern const std::array<FAttackScore, 32> g_AttackScoreByCode;
}  // namespace ordering
