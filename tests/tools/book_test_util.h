// The book tests' positions: a line of USI moves played from a book's start position.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "opening/book.h"

inline CBoard BoardAfter(const CBook& book, const std::string& usi)
{
    CBoard board{};
    EXPECT_TRUE(book.InitStartBoard(board));
    std::istringstream in(usi);
    std::string token;
    while (in >> token) {
        CSST sst;
        EXPECT_TRUE(sst.SetFromUSI(token, board)) << token;
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(sst, undo);
    }
    return board;
}

// An even-game book of a few hundred nodes holding only its root; false when it cannot be made.
inline bool StartEvenBook(CBook& book)
{
    book.Reset(0);
    CBoard board{};
    if (!book.Init(100, 1) || !board.InitHirate())
        return false;
    book.m_pRoot->SetKey(board);
    return book.AddNode(book.m_pRoot) != 0;
}

// Adds a move with its flag after a line from the start; null when the line's node is not in the book
// or the move cannot be added.
inline CBookMove* AddBookMove(CBook& book, const std::string& before, const std::string& usi, int nFlag)
{
    CBoard board = BoardAfter(book, before);
    CBookNode* pNode = book.FindNode(board);
    CSST sst;
    if (pNode == nullptr || !sst.SetFromUSI(usi, board))
        return nullptr;
    sst.m_nScore = static_cast<std::int16_t>(nFlag);
    return pNode->AddMove(book, board, sst, 0);
}
