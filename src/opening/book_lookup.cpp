// Choosing a move of a book node, and the book display of a position. Both only read the book.
#include <cstdio>

#include "opening/book.h"
#include "shared/info_window.h"

namespace {

constexpr int CHOICE_MAX = 255 * 2;  // every move of a node, each preferred one listed twice

// Recorded games of a move, and of all moves of a node.
int Games(const CBookMove& move)
{
    return move.m_nWin + move.m_nLose;
}

int TotalGames(const CBookNode& node)
{
    int nTotal = 0;
    for (int i = 0; i < node.m_nCount; i++)
        nTotal += Games(node.m_pMoves[i]);
    return nTotal;
}

// The move's share of the node's games is at least the threshold; with no games at all every move is.
bool ShareAtLeast(const CBookMove& move, int nTotal, double threshold)
{
    return nTotal == 0 || static_cast<double>(Games(move)) / nTotal >= threshold;
}

// Not a bad move, and a plain book move only when it has won at least once.
bool IsPlayable(const CBookMove& move)
{
    return move.m_nFlag != 0 && (move.m_nFlag != 2 || move.m_nWin >= 1);
}

// Indexes of the playable moves of the node whose share of its games is at least 5 %.
int CollectFrequent(const CBookNode& node, int* pIndex)
{
    const int nTotal = TotalGames(node);
    int n = 0;
    for (int i = 0; i < node.m_nCount; i++)
        if (IsPlayable(node.m_pMoves[i]) && ShareAtLeast(node.m_pMoves[i], nTotal, 0.05))
            pIndex[n++] = i;
    return n;
}

const char* FlagText(int nFlag)
{
    switch (nFlag) {
    case 0:
        return "[悪手]";
    case 1:
        return "[優先定跡]";
    case 2:
        return "[定跡]";
    default:
        return "";
    }
}

void Log(const std::string& text)
{
    OutputLog(text, 0x000000, 0);
}

}  // namespace

CBookMove* CBookNode::SelectByWinRate() const
{
    int index[CHOICE_MAX];
    const int n = CollectFrequent(*this, index);
    const int nTotal = TotalGames(*this);
    CBookMove* pBest = nullptr;
    double best = 0;
    for (int k = 0; k < n; k++) {
        CBookMove& move = m_pMoves[index[k]];
        const int nGames = Games(move);
        double value = nGames > 0 ? static_cast<double>(move.m_nWin) / nGames : 0.4;
        // A rate from few games is trusted no further than an even result.
        if (nGames < 10 && value > 0.5)
            value = 0.5;
        if (move.m_nFlag == 1)
            value += 0.51;
        if (nTotal > 0)
            value += 1.5 * nGames / nTotal;
        if (pBest == nullptr || value > best) {
            pBest = &move;
            best = value;
        }
    }
    return pBest;
}

CBookMove* CBookNode::SelectRandomPreferred() const
{
    int index[CHOICE_MAX];
    const int n = CollectFrequent(*this, index);
    if (n == 0)
        return nullptr;
    // Each preferred move stands twice in the list, right after itself.
    int choice[CHOICE_MAX];
    int nChoice = 0;
    for (int k = 0; k < n; k++) {
        choice[nChoice++] = index[k];
        if (m_pMoves[index[k]].m_nFlag == 1)
            choice[nChoice++] = index[k];
    }
    return &m_pMoves[choice[RandLcg() % nChoice]];
}

CBookMove* CBookNode::SelectRandom() const
{
    int index[CHOICE_MAX];
    const int nTotal = TotalGames(*this);
    int n = 0;
    for (int i = 0; i < m_nCount; i++) {
        const CBookMove& move = m_pMoves[i];
        if (IsPlayable(move) && (ShareAtLeast(move, nTotal, 0.01) || Games(move) >= 5))
            index[n++] = i;
    }
    if (n == 0)
        return nullptr;
    return &m_pMoves[index[RandLcg() % n]];
}

int CBook::ShowMoves(CSSTBase& list, const CBoard& board) const
{
    list.m_nSize = 0;
    const CBookNode* pNode = FindNode(board);
    if (pNode == nullptr) {
        Log("■■■定跡なし\r\n");
        return 0;
    }
    if (pNode->m_nCount == 0) {
        Log("■■■定跡手なし\r\n");
        return 1;
    }
    Log("■■■定跡あり\r\n");
    const int nTotal = TotalGames(*pNode);
    for (int i = 0; i < pNode->m_nCount; i++) {
        const CBookMove& move = pNode->m_pMoves[i];
        CSST sst;
        if (!move.ToSST(sst, board))
            continue;
        // Listed for play: a preferred move always, a book move when it has more than 5 % of the games.
        const bool bFrequent = nTotal > 0 && static_cast<double>(Games(move)) / nTotal > 0.05;
        if (move.m_nFlag != 0 && (move.m_nFlag == 1 || bFrequent))
            list.Add(sst);
        std::string kif;
        sst.GetKIFString(kif);
        char eval[16];
        if (move.m_nEvalScore == CBookMove::NOT_EVALUATED)
            std::snprintf(eval, sizeof eval, "(-, ");
        else
            std::snprintf(eval, sizeof eval, "(%d, ", move.m_nEvalScore);
        char count[32];
        std::snprintf(count, sizeof count, "%d/%d)", move.m_nWin, Games(move));
        Log(std::to_string(i) + ":" + kif + FlagText(move.m_nFlag) + eval + count + "\r\n");
    }
    Log("\r\n");
    return 2;
}
