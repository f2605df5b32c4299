// The walk over a book tree that loading, saving and the book tools share.
#pragma once
#include <string>
#include <vector>

#include "opening/book.h"
#include "shared/info_window.h"

// Walks a book tree in pre-order without recursion, replaying the moves on the board. onEnter(node) is
// called on entering a node (before its children), childOf(move, sst) gives the child to descend into,
// once the move has converted into sst, a valid move of the board's position. 0 at the first failure
// (a conversion failure logged with pConvertError), or when a callback refuses. *pFailure, when given,
// gets the reason of a refusal of the walk's own (a callback says its own), in words for the person
// using the program.
template <typename OnEnter, typename ChildOf>
int WalkTree(CBookNode* pRoot, CBoard& board, const char* pConvertError, OnEnter onEnter, ChildOf childOf,
             std::string* pFailure = nullptr)
{
    const auto fail = [pFailure](const std::string& reason) {
        if (pFailure != nullptr)
            *pFailure = reason;
        return 0;
    };
    struct Frame {
        CBookNode* m_pNode;
        int m_nNext;
        bool m_bMoved;
        CSST m_Move;
        CBoardUndo m_Undo;
    };
    if (!onEnter(pRoot))
        return 0;
    std::vector<Frame> stack(1);
    stack.back().m_pNode = pRoot;
    stack.back().m_nNext = 0;
    stack.back().m_bMoved = false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.m_bMoved) {
            board.UnMove(f.m_Undo, f.m_Move);
            f.m_bMoved = false;
        }
        if (f.m_nNext >= f.m_pNode->m_nCount) {
            stack.pop_back();
            continue;
        }
        CBookMove& move = f.m_pNode->m_pMoves[f.m_nNext++];
        if (!move.ToSST(f.m_Move, board)) {
            OutputLog(pConvertError, 0x000080, 0);
            return fail("指し手の駒が局面にありません");
        }
        if (!f.m_Move.IsValid(board)) {
            std::string text;
            f.m_Move.GetString(text);
            OutputLog(("CBook::WalkTree() 局面で指せない手が登録されている: " + text + "\r\n"), 0x000080, 0);
            return fail("局面で指せない手があります (" + text + ")");
        }
        CBookNode* pChild = childOf(move, static_cast<const CSST&>(f.m_Move));
        if (pChild == nullptr)
            return 0;
        if (stack.size() > static_cast<std::size_t>(CBook::DEPTH_MAX)) {
            OutputLog("CBook::WalkTree() 定跡の手順が長すぎる\r\n", 0x000080, 0);
            return fail("手順が" + std::to_string(CBook::DEPTH_MAX) + "手より長い定跡があります");
        }
        board.SaveUndo(f.m_Undo);
        board.Move(f.m_Move, f.m_Undo);
        if (f.m_Undo.m_bRejected) {
            OutputLog(pConvertError, 0x000080, 0);
            return fail("局面で指せない手があります");
        }
        f.m_bMoved = true;
        if (!onEnter(pChild))
            return 0;
        Frame child;
        child.m_pNode = pChild;
        child.m_nNext = 0;
        child.m_bMoved = false;
        stack.push_back(child);
    }
    return 1;
}

