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
