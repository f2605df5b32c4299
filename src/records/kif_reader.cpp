// Reading KIF texts: header keys, an optional start diagram, move lines with comments, and the summary.
// Everything is read into the caller's scratch record. A bad move line ends the record before it (the
// record's warning names it); any other problem refuses the whole text.
#include "platform/textwidth.h"
#include "records/kif.h"
#include "records/record_lines.h"
#include "records/record_reader.h"
#include "shared/info_window.h"

namespace {

constexpr std::string_view KIFU_FOR_WINDOWS_HEADER = "# ---- Kifu for Windows95 V3.53 棋譜ファイル ----";

bool StartsWith(std::string_view text, std::string_view word) { return text.starts_with(word); }
bool EndsWith(std::string_view text, std::string_view word) { return text.ends_with(word); }

class CKifReader : public CRecordReader {
public:
    using CRecordReader::CRecordReader;
    int Read();

private:
    bool ReadLine(std::string_view line) override;
    bool IsMovePlace(std::string_view line) const override
    {
        return m_bMoves && !StartsWith(line, "*") && !StartsWith(line, "#");
    }
    bool ReadMoveLine(std::string_view line);

    bool m_bHeaderBlank = false;
};

int CKifReader::Read()
{
    m_bHeaderBlank = StartsWith(m_Text, KIFU_FOR_WINDOWS_HEADER);
    // A KIF record has its move-list header even when it holds no move; an empty text is no record.
    return ReadAll("指し手の見出し(手数----指手----)がない");
}

bool CKifReader::ReadLine(std::string_view line)
{
    if (StartsWith(line, "#") || StartsWith(line, "盤面回転") || StartsWith(line, "&"))
        return true;
    if (line.empty())
        return m_bHeaderBlank && !m_bMoves ? EndHeader() : true;
    if (StartsWith(line, "*")) {
        AddComment(line.substr(1));
        return true;
    }
    std::string strConverted;
    if (!m_bMoves) {
        // An ASCII colon after a key counts as the key's colon; the value keeps its own colons, so that
        // a date such as "10:20:30" reads back as it was written.
        strConverted = line;
        const std::size_t colon = strConverted.find(':');
        if (colon != std::string::npos && strConverted.find("：") == std::string::npos)
            strConverted.replace(colon, 1, "：");
        if (DisplayWidth(strConverted) > KIF_LINE_MAX)
            return Fail("長すぎる行が存在する");
        line = strConverted;
    }
    // A diagram's move-count line belongs to the diagram as well.
    const bool bBod = IsBodLine(line) || (!m_bMoves && StartsWith(line, "手数＝"));
    if (bBod || line.find("：") != std::string_view::npos)
        return ReadKeyLine(line, bBod);
    if (!m_bMoves) {
        if (StartsWith(line, "手数--"))
            return EndHeader();
        return FailHeaderLine(line);
    }
    if (IsSummaryLine(line)) {
        ReadSummary(line);
        return true;
    }
    return ReadMoveLine(line);
}

bool CKifReader::ReadMoveLine(std::string_view line)
{
    if (!CheckRoom(line))
        return false;
    const int n = static_cast<int>(m_Rec.m_Moves.size());
    const int nPrevious = n >= 2 ? m_Rec.m_nTime[n - 2] : 0;
    int nSeconds = nPrevious;
    CSST sst;
    std::string strReason;
    if (ParseKifMove(line, sst, m_Work, nSeconds, n > 0 ? &m_Rec.m_Moves.back() : nullptr, &strReason) != 0) {
        OutputLog("指し手エラー(KIF)：" + QuotedText(line, KIF_LINE_MAX), 0x000080);
        OutputLog("\r\n");
        return StopBefore((strReason.empty() ? "指し手エラー" : strReason) + " [" + QuotedText(line) + "]");
    }
    AppendMove(sst, nSeconds == 0 ? nPrevious : nSeconds);
    return true;
}

}  // namespace

int IsSummaryLine(std::string_view line)
{
    return StartsWith(line, "まで") || EndsWith(line, "の勝ち") || line.find("手勝ち") != std::string_view::npos ||
           line.find("時間切勝") != std::string_view::npos || EndsWith(line, "入玉宣言勝ち") ||
           EndsWith(line, "で中断") || EndsWith(line, "の反則勝ち");
}

int SummaryWinner(std::string_view line, const CRecordData& rec, int nSideToMove)
{
    const std::size_t nLabel = std::string_view("先手の勝ち").size();
    const std::string_view tail = line.size() >= nLabel ? line.substr(line.size() - nLabel) : line;
    if (tail == "先手の勝ち" || tail == "下手の勝ち")
        return WINNER_SENTE;
    if (tail == "後手の勝ち" || tail == "上手の勝ち")
        return WINNER_GOTE;
    // "まで%d手で" + the winner's label + "の反則勝ち".
    constexpr std::string_view FOUL_WIN_TAIL = "の反則勝ち";
    if (EndsWith(line, FOUL_WIN_TAIL)) {
        const std::string_view head = line.substr(0, line.size() - FOUL_WIN_TAIL.size());
        if (EndsWith(head, "先手") || EndsWith(head, "下手"))
            return WINNER_SENTE;
        if (EndsWith(head, "後手") || EndsWith(head, "上手"))
            return WINNER_GOTE;
    }
    if (EndsWith(line, "入玉宣言勝ち") || EndsWith(line, "で詰み")) {
        // The side that made the last move won; with a closing entry, its side declared or was mated.
        int nWinnerSide = nSideToMove ^ 1;
        if (!rec.m_Moves.empty() && rec.m_Moves.back().m_nStatus >= SST_RESIGN) {
            nWinnerSide = rec.m_Moves.back().m_nSrcOwner & 1;
            if (EndsWith(line, "で詰み"))
                nWinnerSide ^= 1;
        }
        return nWinnerSide == 0 ? WINNER_SENTE : WINNER_GOTE;
    }
    return rec.m_nWinner;
}

int IsBodLine(std::string_view line)
{
    static constexpr const char* s_szStarts[] = {"後手の持駒：", "先手の持駒：", "上手の持駒：", "下手の持駒：",
                                                 "後手番", "先手番", "上手番", "下手番", "  ９ ８", " ９ ８",
                                                 "+-------", "|"};
    for (const char* szStart : s_szStarts)
        if (StartsWith(line, szStart))
            return 1;
    return 0;
}

void ToFullWidthColon(std::string& line)
{
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == ':')
            out += "：";
        else
            out += c;
    }
    line.swap(out);
}

int ReadKIF(std::string_view text, CRecordData& record)
{
    CKifReader reader(text, record);
    return reader.Read();
}

int DetectKIF(std::string_view text)
{
    if (!StartsWith(text, KIFU_FOR_WINDOWS_HEADER) && FindLineStart(text, "手数--", KIF_LINE_MAX) <= 0)
        return 0;
    CRecordData scratch;
    return ReadKIF(text, scratch);
}
