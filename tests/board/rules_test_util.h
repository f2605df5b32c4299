// Shared by the exchange, repetition and notation tests: positions from SFEN, hand-made moves and a
// log catcher.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/board.h"
#include "board/board_text.h"
#include "board/movegen.h"
#include "shared/info_window.h"

namespace rulestest {

class RulesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHashKeyTable(); }
    void SetUp() override
    {
        m_pSaved = g_pInfoWindow;
        m_pWindow = std::make_unique<CInfoWindow>(9, false, "");
        g_pInfoWindow = m_pWindow.get();
    }
    void TearDown() override { g_pInfoWindow = m_pSaved; }

    // Everything logged since the last call.
    std::string TakeLog()
    {
        const std::string text = m_pWindow->GetText();
        m_pWindow->ClearOutput();
        return text;
    }
    // The colour of the first logged run (0xFFFFFFFF when nothing was logged).
    COLORREF FirstColour() const
    {
        const auto runs = m_pWindow->GetRuns();
        return runs.empty() ? 0xFFFFFFFFu : runs.front().colour;
    }

private:
    CInfoWindow* m_pSaved = nullptr;
    std::unique_ptr<CInfoWindow> m_pWindow;
};

// Positions of the rules tests, also those no game reaches (a side to move that can take the king).
inline CBoard FromSfen(const std::string& sfen)
{
    CBoard board;
    std::memset(static_cast<void*>(&board), 0, sizeof board);
    EXPECT_EQ(1, InitSFENUnchecked(board, sfen)) << sfen;
    return board;
}

inline int Sq(int file, int rank) { return MakePos(file, rank); }

inline CSST BoardMove(const CBoard& b, int from, int to, int bNari = 0)
{
    return movegen::MakeBoardMove(b, b.Board[from], to, bNari);
}

// A drop of the last piece of the kind in the hand of the side to move.
inline CSST DropMove(const CBoard& b, int kind, int to) { return movegen::MakeDrop(b, b.m_nSide, kind, to); }

inline CSST StatusMove(int owner, int status)
{
    CSST m;
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    m.m_nSrcOwner = static_cast<std::uint8_t>(owner);
    m.m_nSrcPos = POS_HAND;
    m.m_nAfterPos = 254;
    m.m_nGetIndex = NO_INDEX;
    m.m_nStatus = static_cast<std::uint8_t>(status);
    return m;
}

inline void Play(CBoard& b, const CSST& m)
{
    CBoardUndo undo;
    b.SaveUndo(undo);
    ASSERT_EQ(0, b.Move(m, undo));
}

inline bool SameBytes(const CBoard& a, const CBoard& b) { return std::memcmp(&a, &b, sizeof(CBoard)) == 0; }

}  // namespace rulestest
