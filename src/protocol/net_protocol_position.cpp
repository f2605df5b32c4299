// The position of a game summary. A game the server resumes sends the moves played so far after the side
// line ("+7776FU,T12"); they become the record's first moves with the server's times, and the game goes
// on after them with their numbers.
#include <algorithm>
#include <sstream>

#include "board/board.h"
#include "board/sst.h"
#include "platform/codepage.h"
#include "protocol/net_protocol.h"
#include "protocol/peer_text.h"
#include "records/record_data.h"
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

// The text holds rows of the board ("P1".."P9").
bool HasBoardRows(const std::string& text)
{
    for (std::size_t n = text.find('P'); n != std::string::npos; n = text.find('P', n + 1)) {
        const bool bLineStart = n == 0 || text[n - 1] == '\n';
        if (bLineStart && n + 1 < text.size() && text[n + 1] >= '1' && text[n + 1] <= '9')
            return true;
    }
    return false;
}

// The summary's position text without its moves, and the moves, checked: the rows read as a position
// and the moves can be played on it. False, with the reason, when not. A text with no rows and no moves
// (the even start given as "PI") is left to the document, which keeps its start position.
bool CheckedPosition(const std::string& collected, std::string* pText, std::vector<std::string>* pMoves,
                     std::string* pError)
{
    SplitPosition(collected, pText, pMoves);
    // A resumed game longer than a record holds is no game this program can go on with.
    if (collected.size() >= CNetProtocol::SUMMARY_POSITION_MAX ||
        pMoves->size() > static_cast<std::size_t>(KIFU_MOVE_MAX)) {
        *pError = "局面が長すぎる";
        return false;
    }
    if (pMoves->empty() && !HasBoardRows(*pText))
        return true;
    CBoard board{};
    return board.InitCSA(*pText, pError) && PlayMoves(board, *pMoves, pError);
}

}  // namespace

// The position is checked as it comes and kept with the offer. One that cannot be set up marks the offer
// refused before the person is told: an "END Game_Summary" handled while the box is open is answered
// "REJECT".
void CNetProtocol::OnSummaryPosition()
{
    std::string text;
    std::vector<std::string> moves;
    std::string error;
    if (!CheckedPosition(m_Offer.strPositionLines, &text, &moves, &error)) {
        m_Offer.bRefused = true;
        m_Offer.bPosition = false;
        error.resize(error.find_last_not_of("\r\n") + 1);
        const std::string message = "TCP:対局条件の局面を設定できません (" + error + ")";
        Log(message + "\r\n", 0x000080);
        m_Host.ShowMessage(message);
        return;
    }
    m_Offer.bPosition = true;
    m_Offer.strPosition = std::move(text);
    m_Offer.moves = std::move(moves);
}

// The game begins: the summary this program agreed to becomes the document's game (its sides and names,
// its id, its start position and the moves of a resumed game).
void CNetProtocol::TakeOffer()
{
    TakeOfferSides();
    if (m_Offer.bGameId)
        m_Doc.m_strGameId = m_Offer.strGameId;
    if (m_Offer.bPosition)
        TakeOfferPosition();
    m_Offer = SOffer{};
}

// The server gives this program its side: when it is not the one the remote player was set up for, the
// two sides change places. The remote player's name then comes from the summary.
void CNetProtocol::TakeOfferSides()
{
    const char sign = m_Offer.cYourTurn;
    if (sign == '\0')
        return;
    if ((sign == '+' && m_Doc.m_nPlayerKind[0] == PLAYER_TCP_CLIENT) ||
        (sign == '-' && m_Doc.m_nPlayerKind[1] == PLAYER_TCP_CLIENT)) {
        Log("TCP:手番が想定と異なるため入れ替える\r\n", 0x006400);
        m_Doc.SwapSides();
    }
    if (m_Doc.m_nPlayerKind[0] == PLAYER_TCP_CLIENT)
        m_Doc.m_strName[0] = CleanPeerName(m_Offer.strName[0]);
    else if (m_Doc.m_nPlayerKind[1] == PLAYER_TCP_CLIENT)
        m_Doc.m_strName[1] = CleanPeerName(m_Offer.strName[1]);
}

void CNetProtocol::TakeOfferPosition()
{
    // The document reports a text it cannot read; the start position then stays as it was.
    if (!m_Doc.SetStartBoardCSA(m_Offer.strPosition.c_str()))
        return;
    m_Doc.m_nStartIdx = m_Doc.m_CurrentBoard.m_nKomaNum < KOMA_MAX ? TEAI_OTHER : TEAI_CURRENT;
    RecordSummaryMoves(m_Offer.moves);
    Log("初期盤面設定\r\n");
    m_Doc.m_CurrentBoard.PrintBOD();
}

// The moves of a resumed game (checked already) as the record's first entries, each with the time the
// server gave it, in the side's unit; the server's clock starts from them.
void CNetProtocol::RecordSummaryMoves(const std::vector<std::string>& moves)
{
    m_Doc.m_nCurrentMove = m_Doc.m_nLastMove = 0;
    m_Doc.m_Kifu.m_nSize = 0;
    m_Doc.m_nTotalTime[0] = m_Doc.m_nTotalTime[1] = 0;
    m_Time[0].nUsedUnits = m_Time[1].nUsedUnits = 0;
    CBoard board = m_Doc.m_StartBoard;
    for (const std::string& line : moves) {
        CSST move;
        if (!move.SetFromCSA(line, board, nullptr))
            break;
        const int nSide = board.m_nSide & 1;
        const long long nTotal =
            static_cast<long long>(m_Doc.m_nTotalTime[nSide]) + ChargeMoveTime(nSide, line).nSeconds;
        m_Doc.m_nTotalTime[nSide] = static_cast<int>(std::min<long long>(nTotal, RECORD_SECONDS_MAX));
        m_Doc.m_nTime[m_Doc.m_nLastMove] = m_Doc.m_nTotalTime[nSide];
        CBoard after = board;
        CBoardUndo undo;
        after.SaveUndo(undo);
        after.Move(move, undo);
        after.InitKiki();
        after.CalcProgress(0);
        if (!m_Doc.AddMove(move, after, "", 0))
            break;
        board = after;
    }
    m_Doc.m_CurrentBoard = board;
}
