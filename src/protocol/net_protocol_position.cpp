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
        if (board.m_nTesu >= 0xFFFF) {
            *pError = "手数が大きすぎる";
            return false;
        }
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(move, undo);
    }
    return true;
}

// The CSA text of the summary's position: as collected, or with the moves of a resumed game played and
// its move number. False, with the reason, when the moves cannot be played.
bool StartPositionText(const std::string& collected, std::string* pText, std::string* pError)
{
    std::vector<std::string> moves;
    SplitPosition(collected, pText, &moves);
    // A resumed game longer than a record holds is no game this program can go on with.
    if (collected.size() >= CNetProtocol::SUMMARY_POSITION_MAX ||
        moves.size() > static_cast<std::size_t>(KIFU_MOVE_MAX)) {
        *pError = "局面が長すぎる";
        return false;
    }
    if (moves.empty())
        return true;
    CBoard board{};
    if (!board.InitCSA(*pText, pError) || !PlayMoves(board, moves, pError))
        return false;
    *pText = board.GetCSAString(1);
    return true;
}

}  // namespace

void CNetProtocol::OnSummaryPosition()
{
    std::string text;
    std::string error;
    if (!StartPositionText(m_strTcpPosition, &text, &error)) {
        error.resize(error.find_last_not_of("\r\n") + 1);
        const std::string message = "TCP:対局条件の局面を設定できません (" + error + ")";
        Log(message + "\r\n", 0x000080);
        m_Host.ShowMessage(message);
        m_bSummaryPositionRefused = true;
        return;
    }
    // The document reports a text it cannot read; the start position then stays as it was.
    if (!m_Doc.SetStartBoardCSA(text.c_str()))
        return;
    m_Doc.m_nStartIdx = m_Doc.m_CurrentBoard.m_nKomaNum < KOMA_MAX ? TEAI_OTHER : TEAI_CURRENT;
    Log("初期盤面設定\r\n");
    m_Doc.m_CurrentBoard.PrintBOD();
}
