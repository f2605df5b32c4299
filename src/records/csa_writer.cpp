// Writing CSA texts (V2.2): names and "$" information, the start position, one line per entry with the
// seconds its mover used, and the comments as "'*" lines.
#include "records/csa.h"
#include "records/record_lines.h"
#include "records/record_version.h"

namespace {

// The board writes its position text with LF; the record's lines end with CR LF.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The text of entry i. A loss by foul of the side not to move (a server's "%-ILLEGAL_ACTION" while the
// first player is to move) names the offender, so that it reads back as it was.
std::string EntryText(const CRecordData& rec, int i)
{
    const CSST& sst = rec.m_Moves[i];
    const int nSideToMove = (rec.m_StartBoard.m_nSide + i) & 1;
    if (sst.m_nStatus == SST_FOUL_LOSS && (sst.m_nSrcOwner & 1) != nSideToMove)
        return sst.m_nSrcOwner == 0 ? "%+ILLEGAL_ACTION" : "%-ILLEGAL_ACTION";
    std::string text;
    sst.GetCSA(text);
    return text;
}

void WriteHeader(std::string& out, const CRecordData& rec)
{
    out += "V2.2\r\n";
    out += "' ----  Tavrine V" + std::string(TAVRINE_RECORD_VERSION) + " 棋譜ファイル  ----\r\n";
    out += "N+" + OneLine(rec.m_strName[0]) + "\r\n";
    out += "N-" + OneLine(rec.m_strName[1]) + "\r\n";
    out += "$EVENT:" + OneLine(rec.m_strEvent) + "\r\n";
    if (!rec.m_strStartTime.empty())
        out += "$START_TIME:" + OneLine(rec.m_strStartTime) + "\r\n";
    if (!rec.m_strEndTime.empty())
        out += "$END_TIME:" + OneLine(rec.m_strEndTime) + "\r\n";
    out += "$OPENING:" + OneLine(rec.m_strOpening) + "\r\n";
    if (rec.m_nStartIdx == TEAI_HIRATE)
        out += "PI\r\n+\r\n";
    else
        out += WithCrLf(rec.m_StartBoard.GetCSAString(0));
}

}  // namespace

void WriteCSA(std::string& out, const CRecordData& rec)
{
    out.clear();
    WriteHeader(out, rec);
    WriteCommentLines(out, rec.Comment(0), "'*");
    int nPrevious[2] = {0, 0};
    const int nCount = static_cast<int>(rec.m_Moves.size());
    for (int i = 0; i < nCount; i++) {
        const std::string text = EntryText(rec, i);
        if (text.empty())
            continue;
        const int side = rec.m_Moves[i].m_nSrcOwner == 1 ? 1 : 0;
        const int nTotal = i < static_cast<int>(rec.m_nTime.size()) ? rec.m_nTime[i] : 0;
        const int nOwn = nTotal > nPrevious[side] ? nTotal - nPrevious[side] : 0;
        nPrevious[side] = nTotal;
        out += text + ",T" + std::to_string(nOwn) + "\r\n";
        WriteCommentLines(out, rec.Comment(i + 1), "'*");
    }
}
