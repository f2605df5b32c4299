// Writing and reading the USI record line.
#include "records/usi_record.h"

#include "board/board_text.h"
#include "platform/textwidth.h"
#include "records/kif.h"
#include "records/record_lines.h"
#include "shared/info_window.h"

namespace {

constexpr std::string_view MOVES_WORD = "moves";
// A pass in the move list: written so that the moves after it keep their places when read back.
constexpr std::string_view PASS_WORD = "pass";

bool IsSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }

bool Fail(CRecordData& record, const std::string& reason)
{
    record.m_strError = reason;
    return false;
}

// The start position's index: the even game 0, a full set of pieces -1 (also 39 pieces with a single
// king, as in a mate problem), fewer pieces -2.
int StartIndexOf(const CBoard& board)
{
    if (board.m_nKomaNum >= KOMA_MAX)
        return board.IsHirate() ? TEAI_HIRATE : TEAI_CURRENT;
    if (board.m_nKomaNum == KOMA_MAX - 1 && board.m_nKindNum[KIND_OU] == 1)
        return TEAI_CURRENT;
    return TEAI_OTHER;
}

// The position part: everything before the first "moves" word, read strictly by the board.
bool ReadStart(std::string_view text, CRecordData& record)
{
    const std::size_t moves = text.find(MOVES_WORD);
    std::string strError;
    if (!record.m_StartBoard.InitSFEN(std::string(text.substr(0, moves)), &strError))
        return Fail(record, "局面エラー: " + strError);
    record.m_nStartIdx = StartIndexOf(record.m_StartBoard);
    if (record.m_nStartIdx == TEAI_HIRATE)
        record.m_StartBoard.InitHirate();
    return true;
}

// The moves after "moves", one token each, up to the first special word or the end of the text.
bool ReadMoves(std::string_view text, CRecordData& record)
{
    CBoard work = record.m_StartBoard;
    std::size_t pos = text.find(MOVES_WORD);
    if (pos == std::string_view::npos)
        return true;
    pos += MOVES_WORD.size();
    for (;;) {
        while (pos < text.size() && IsSeparator(text[pos]))
            pos++;
        std::size_t end = pos;
        while (end < text.size() && !IsSeparator(text[end]))
            end++;
        if (end == pos)
            return true;
        const std::string token(text.substr(pos, end - pos));
        pos = end;
        if (static_cast<int>(token.size()) >= USI_TOKEN_MAX) {
            OutputLog("長すぎる指し手が存在する\r\n", 0x000080);
            return Fail(record, "長すぎる指し手が存在する [" + std::string(WholeCharacters(token, 0, 16)) + "]");
        }
        if (static_cast<int>(record.m_Moves.size()) >= KIFU_MOVE_MAX)
            return Fail(record, "手数が多すぎる (最大" + std::to_string(KIFU_MOVE_MAX) + "手)");
        CSST sst;
        if (token == PASS_WORD) {
            MakeSpecialEntry(sst, work.m_nSide, SST_PASS);
            AppendEntry(record, work, sst, 0);
            continue;
        }
        if (!sst.SetFromUSI(token, work)) {
            OutputLog("指し手エラー :[" + token + "]\r\n");
            return Fail(record, "指し手エラー [" + token + "]");
        }
        AppendEntry(record, work, sst, 0);
        if (sst.m_nStatus != SST_MOVE) {
            record.m_nWinner = ClosingWinner(sst);
            return true;
        }
    }
}

// The USI word of entry i: its move, "pass", or for a closing entry the word that gives its winner back
// ("resign" for a loss of its side, "win" for a win, "draw" for a game drawn); a suspended game has
// none.
std::string UsiWord(const CRecordData& record, int i)
{
    const CSST sst = FoulOfSideToMove(record.m_Moves[i], (record.m_StartBoard.m_nSide + i) & 1);
    std::string usi;
    if (sst.m_nStatus == SST_MOVE) {
        sst.GetUSI(usi);
        return usi;
    }
    if (sst.m_nStatus == SST_PASS)
        return std::string(PASS_WORD);
    const int nWinner = ClosingWinner(sst);
    if (nWinner != WINNER_UNKNOWN)
        return (nWinner == WINNER_SENTE) == ((sst.m_nSrcOwner & 1) == 0) ? "win" : "resign";
    if (sst.m_nStatus == SST_JISHOGI || sst.m_nStatus == SST_SENNICHITE || sst.m_nStatus == SST_DRAW)
        return "draw";
    return std::string();
}

}  // namespace

void WriteUSI(std::string& out, const CRecordData& record)
{
    // The handicap set-ups by their stored diagrams, which cover 九枚落ち too.
    CBoard start{};
    const std::string& diagram =
        record.m_strStartDiagram.empty() ? GetTeaiBOD(record.m_nStartIdx) : record.m_strStartDiagram;
    if (diagram.empty() || !start.Init(diagram))
        start.InitHirate();
    out = "position " + start.GetSFENString(0);
    std::string moves;
    for (int i = 0; i < static_cast<int>(record.m_Moves.size()); i++) {
        const std::string usi = UsiWord(record, i);
        if (!usi.empty())
            moves += " " + usi;
    }
    if (!moves.empty())
        out += " moves" + moves;
}

int ReadUSI(std::string_view text, CRecordData& record)
{
    record.Reset();
    record.m_strComment.assign(1, std::string());
    if (text.find('\0') != std::string_view::npos) {
        Fail(record, "NUL文字(0x00)がある [" + QuotedText(text) + "]");
        return 0;
    }
    // The line gives the start position and the moves: one that did not decode is never read around.
    std::string strUndecoded;
    if (const int nLine = FirstUndecodedLine(text, strUndecoded); nLine > 0) {
        Fail(record, std::to_string(nLine) + "行目: " + strUndecoded);
        return 0;
    }
    return ReadStart(text, record) && ReadMoves(text, record) ? 1 : 0;
}

int DetectSFEN(std::string_view text)
{
    CRecordData scratch;
    return ReadUSI(text, scratch);
}
