// Shared by the set-up and position-text tests: a log catcher and a generator of random positions.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "board/board.h"
#include "rules_test_util.h"
#include "shared/info_window.h"

// The rules tests' fixture (hash keys, an output window per test) with the two things these tests
// add: whether a logged line was an error, and a way to log nowhere.
class BoardTextTest : public rulestest::RulesTest {
protected:
    using RulesTest::TakeLog;
    // Everything logged since the last call, and whether it was written in the error colour.
    std::string TakeLog(bool* pErrorColour)
    {
        *pErrorColour = FirstColour() == 0x000080;
        return TakeLog();
    }
    // Quiet runs (the fuzz) log nowhere; the fixture puts the saved window back afterwards.
    void MuteLog() { g_pInfoWindow = nullptr; }
};

inline bool SameRecord(const CBoard& a, const CBoard& b) { return std::memcmp(&a, &b, sizeof(CBoard)) == 0; }

// A random position that looks legal: at most one king a side (sometimes only the second player's),
// no two unpromoted pawns of a side in a file, no piece that could never move again, promotions only
// of kinds that promote, the rest of the set in either hand or (sometimes) left out altogether.
// Returns the result of InitFromKoma.
inline int MakeRandomPositionOnce(CBoard& board, std::mt19937& rng)
{
    auto draw = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    bool bUsed[BOARD_SIZE] = {};
    bool bFu[2][10] = {};
    const bool bLeaveOut = draw(4) == 0;
    board.m_nKomaNum = 0;
    auto freeSquare = [&]() {
        for (;;) {
            const int pos = MakePos(1 + draw(9), 1 + draw(9));
            if (!bUsed[pos])
                return pos;
        }
    };
    for (int owner = (draw(8) == 0 ? 1 : 0); owner < 2; owner++) {
        const int pos = freeSquare();
        bUsed[pos] = true;
        board.m_Koma[board.m_nKomaNum++].Set(KIND_OU, owner, pos, 0);
    }
    for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
        for (int n = 0; n < g_nFullSet[kind]; n++) {
            if (bLeaveOut && draw(3) == 0)
                continue;
            const int owner = draw(2);
            if (draw(5) < 2) {
                board.m_Koma[board.m_nKomaNum++].Set(kind, owner, POS_HAND, 0);
                continue;
            }
            const int pos = freeSquare();
            // Rank counted from the owner's far side: 1 the last rank.
            const int farRank = owner == 0 ? PosRank(pos) : 10 - PosRank(pos);
            int nari = kind != KIND_KIN && draw(10) < 3 ? 1 : 0;
            if ((kind == KIND_FU || kind == KIND_KYO) && farRank == 1)
                nari = 1;
            if (kind == KIND_KEI && farRank <= 2)
                nari = 1;
            if (kind == KIND_FU && !nari && bFu[owner][PosFile(pos)])
                nari = 1;
            if (kind == KIND_FU && !nari)
                bFu[owner][PosFile(pos)] = true;
            bUsed[pos] = true;
            board.m_Koma[board.m_nKomaNum++].Set(kind, owner, pos, nari);
        }
    }
    std::shuffle(board.m_Koma, board.m_Koma + board.m_nKomaNum, rng);
    board.m_nSide = static_cast<std::uint8_t>(draw(2));
    board.m_nTesu = static_cast<std::uint16_t>(draw(400));
    board.m_bHirateStart = 0;
    return board.InitFromKoma();
}

// The same with a side to move that cannot take the other king, as a position text must have.
inline int MakeRandomPosition(CBoard& board, std::mt19937& rng)
{
    for (;;) {
        if (!MakeRandomPositionOnce(board, rng))
            return 0;
        if (!board.IsOute(board.m_nSide))
            return 1;
        // The other side to move, unless both kings stand in check: then draw again.
        if (!board.ToggleSide())
            return 0;
        if (!board.IsOute(board.m_nSide))
            return 1;
    }
}
