// The position of a game summary. A game the server resumes sends the moves played so far after the side
// line ("+7776FU,T12"); the game then starts from the position after them, its move number going on.
#include <sstream>

#include "board/board.h"
#include "board/sst.h"
#include "platform/codepage.h"
#include "protocol/net_protocol.h"
#include "records/tavrine_doc.h"

namespace {

// The position text without the move lines, and the move lines in their order.
void SplitPosition(const std::string& text, std::string* pPosition, std::vector<std::string>* pMoves)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 1 && (line[0] == '+' || line[0] == '-'))
            pMoves->push_back(line);
        else
            *pPosition += line + "\r\n";
    }
}

// Plays the moves on the board read from the position; false, with the reason, when one does not apply.
bool PlayMoves(CBoard& board, const std::vector<std::string>& moves, std::string* pError)
{
    for (const std::string& text : moves) {
        CSST move;
        int nSeconds = 0;
        if (!move.SetFromCSA(text, board, &nSeconds) || !move.IsMove() || move.m_nSrcOwner != board.m_nSide ||
            !move.IsValid(board)) {
            *pError = "指せない指し手 " + EscapeForLog(text);
            return false;
        }
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(move, undo);
    }
    return true;
}

}  // namespace

void CNetProtocol::OnSummaryPosition()
{
    std::string position;
    std::vector<std::string> moves;
    SplitPosition(m_strTcpPosition, &position, &moves);
    std::string text = position;
    if (!moves.empty()) {
        CBoard board{};
        std::string error;
        if (!board.InitCSA(position, &error) || !PlayMoves(board, moves, &error)) {
            const std::string message = "TCP:対局条件の局面を設定できません (" + error + ")";
            Log(message + "\r\n", 0x000080);
            m_Host.ShowMessage(message);
            return;
        }
        text = board.GetCSAString(1);
    }
    // The document reports a text it cannot read; the start position then stays as it was.
    if (!m_Doc.SetStartBoardCSA(text.c_str()))
        return;
    m_Doc.m_nStartIdx = m_Doc.m_CurrentBoard.m_nKomaNum < KOMA_MAX ? TEAI_OTHER : TEAI_CURRENT;
    Log("初期盤面設定\r\n");
    m_Doc.m_CurrentBoard.PrintBOD();
}
