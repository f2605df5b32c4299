// Set-up of the node-search and root-search tests: a position prepared as the root of a normal search
// on the test's controller (record 0 on thread record 0, clean tables, no time limit, no noise), game
// records from USI moves, and a brute-force mate-in-one test.
#pragma once
#include "search/alphabeta.h"
#include "search/engine_data.h"
#include "search_fixture.h"
#include "test_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline CBoard BoardFromSfen(const std::string& sfen)
{
    CBoard board{};
    EXPECT_EQ(board.InitSFEN(sfen), 1) << sfen;
    return board;
}

inline std::string ToUsi(const CSST& sst)
{
    std::string text;
    sst.GetUSI(text);
    return text;
}

// The legal moves of the side to move, promotions and their alternatives both.
inline int CountLegalMoves(CBoard& board)
{
    CSST store[SST_LIST_MAX];
    CSSTBase list(store, SST_LIST_MAX);
    list.GenAll(board, board.m_nSide, 0, 0);
    list.MarkLegal(board, 0);
    int n = 0;
    for (int i = 0; i < list.m_nSize; i++)
        n += list[i].m_nScore != 0 ? 1 : 0;
    return n;
}

// Whether the side to move mates in one, by trying every legal move.
inline bool HasMateInOne(CBoard& board)
{
    CSST store[SST_LIST_MAX];
    CSSTBase list(store, SST_LIST_MAX);
    list.GenAll(board, board.m_nSide, 0, 0);
    list.MarkLegal(board, 0);
    CBoardUndo undo;
    for (int i = 0; i < list.m_nSize; i++) {
        if (list[i].m_nScore == 0)
            continue;
        const CSST move = list[i];
        MakeMove(board, move, undo);
        const int side = board.m_nSide;
        const int king = board.m_nOuIndex[side];
        const bool bCheck = king != NO_INDEX && board.m_pKiki[side ^ 1][board.m_Koma[king].m_nPos] != 0;
        const bool bMate = bCheck && CountLegalMoves(board) == 0;
        board.UnMove(undo, move);
        if (bMate)
            return true;
    }
    return false;
}

class CNodeSearchFixture : public CSearchFixture {
protected:
    void SetUp() override
    {
        CSearchFixture::SetUp();
        g_pSearch = &Search();
    }
    void TearDown() override
    {
        g_pSearch = nullptr;
        CSearchFixture::TearDown();
    }

    // The position as the root of a normal search at the level with the iteration limit; the game record
    // before it, when given, becomes the history.
    void Prepare(const CBoard& root, int nLevel, int nIterations, const CTestGame* pHistory = nullptr)
    {
        CEngineData& engine = Engine();
        engine.m_Board = root;
        engine.m_nRootSide = root.m_nSide;
        engine.m_nLevel = nLevel;
        engine.m_pForm[0] = engine.m_pForm[1] = nullptr;
        engine.m_bRandom = 0;
        engine.m_bSennichiteSel = 0;
        engine.m_bNyuugyoku = 0;
        engine.m_nSearchKind = SEARCH_NORMAL;
        engine.m_CheckBoard = {};
        engine.ClearForSearch(nLevel, SEARCH_NORMAL, 0);
        engine.m_CacheNormal[0].Clear();
        engine.m_CacheNormal[1].Clear();
        engine.ClearReplyTable(0);
        engine.ClearReplyTable(1);
        engine.ClearBestMoveHistory();
        engine.m_nHistoryCount = 0;
        if (pHistory != nullptr)
            engine.SetInitialRecord(&pHistory->m_Start, &pHistory->m_List, pHistory->m_List.m_nSize);

        CSearch& search = Search();
        CSearchData& data = search.m_SearchData[0];
        data.Reset();
        data.m_Board = root;
        data.m_bInUse.exchange(1);
        search.m_pSearchThread[0]->m_pSearchData = &data;
        search.m_nMaxIteration = nIterations;
        search.m_nIteration = 1;
        search.m_dTimeLimit = 0;
        search.m_bTimeCheck = 0;
        search.m_bStopped = 0;
    }

    CSearchThread* Thread() { return Search().m_pSearchThread[0]; }
};
