// Game records for the search tests: USI moves read in their positions, and a start position with
// its moves as the list the engine state takes.
#pragma once
#include "board/board.h"
#include "board/sst.h"
#include "search/alphabeta.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline CSST MoveFromUsi(const std::string& usi, const CBoard& board)
{
    CSST sst;
    sst.Clear();
    EXPECT_EQ(sst.SetFromUSI(usi, board), 1) << usi;
    return sst;
}

// A game record: the start position and its moves as a list the engine state takes.
struct CTestGame {
    CBoard m_Start;
    CBoard m_End;
    std::vector<CSST> m_Moves;
    CSSTBase m_List;

    CTestGame(const CBoard& start, const std::vector<std::string>& usi) : m_Start(start), m_End(start)
    {
        CBoardUndo undo;
        for (const std::string& text : usi) {
            m_Moves.push_back(MoveFromUsi(text, m_End));
            MakeMove(m_End, m_Moves.back(), undo);
        }
        m_List.Bind(m_Moves.data(), static_cast<int>(m_Moves.size()));
        m_List.m_nSize = static_cast<int>(m_Moves.size());
    }
    CTestGame(const CTestGame&) = delete;
    CTestGame& operator=(const CTestGame&) = delete;
};

