// Writing KI2 texts: the KIF header, six moves a line in relative notation, move comments on request,
// and the summary line of a finished game.
#include "records/ki2.h"
#include "records/kif.h"
#include "records/record_lines.h"

namespace {

constexpr int KI2_MOVES_PER_LINE = 6;

// The even-game set-up: side 0 to move, nothing in hand, the even game's pieces.
bool IsEvenGameSetUp(const CBoard& board)
{
    CBoard even{};
    even.InitHirate();
    for (int side = 0; side < 2; side++)
        for (int kind = 0; kind < KIND_NUM; kind++)
            if (board.m_nMochigomaNum[side][kind] != 0)
                return false;
    return board.m_nSide == 0 && board.m_nHash == even.m_nHash;
}

}  // namespace

void WriteKI2(std::string& out, const CRecordData& record, int bComment)
{
    out.clear();
    CBoard work = record.m_StartBoard;
    // A start diagram is written only for a position that is neither a handicap nor the even game.
    if (record.m_nStartIdx < 0 && IsEvenGameSetUp(work) && !record.m_strStartDiagram.empty()) {
        CRecordData header = record;
        header.m_strStartDiagram.clear();
        WriteRecordHeader(out, header, '*');
    } else {
        WriteRecordHeader(out, record, '*');
    }
    if (bComment)
        WriteCommentLines(out, record.Comment(0), "*");
    int nOnLine = 0;
    const int nCount = static_cast<int>(record.m_Moves.size());
    for (int i = 0; i < nCount; i++) {
        const CSST& sst = record.m_Moves[i];
        // A foul is said as the side to move's result, under its mark.
        const CSST written = FoulOfSideToMove(sst, work.m_nSide);
        std::string text;
        written.GetKI2String(text, work, i > 0 ? &record.m_Moves[i - 1] : nullptr, 1);
        out += text;
        nOnLine++;
        const std::string& comment = record.Comment(i + 1);
        if (bComment && !comment.empty()) {
            out += "\r\n";
            WriteCommentLines(out, comment, "*");
            nOnLine = 0;
        } else if (nOnLine == KI2_MOVES_PER_LINE) {
            out += "\r\n";
            nOnLine = 0;
        }
        CBoardUndo undo;
        undo.ClearLog();
        work.Move(sst, undo);
    }
    if (nOnLine > 0)
        out += "\r\n";
    if (nCount > 0 && record.m_Moves.back().m_nStatus >= SST_RESIGN) {
        const std::string strSummary = RecordSummaryLine(record);
        if (!strSummary.empty())
            out += strSummary + "\r\n";
    }
}
