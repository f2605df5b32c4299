// Reading KI2 texts: KIF's header keys and start diagram, then move lines of one or more moves each,
// move comments and the summary. Everything goes into the caller's scratch record. A bad move ends the
// record before it (the record's warning names it); any other problem refuses the whole text.
#include "records/ki2.h"
#include "records/kif.h"
#include "records/record_lines.h"
#include "records/record_reader.h"
#include "shared/info_window.h"

namespace {

// "* ----  Tavrine V3.9.0 棋譜ファイル  ----" and the like: the program line a KI2 writer puts first.
bool IsBannerLine(std::string_view line)
{
    return line.starts_with("* ----") && line.ends_with("----");
}

constexpr std::string_view s_Marks[] = {"▲", "△", "▽"};

bool StartsWithMark(std::string_view line)
{
    for (std::string_view mark : s_Marks)
        if (line.starts_with(mark))
            return true;
    return false;
}

// The position of the first mark after nFrom, or the text's size.
std::size_t NextMark(std::string_view line, std::size_t nFrom)
{
    std::size_t best = line.size();
    for (std::string_view mark : s_Marks) {
        const std::size_t at = line.find(mark, nFrom);
        if (at < best)
            best = at;
    }
    return best;
}

class CKi2Reader : public CRecordReader {
public:
    using CRecordReader::CRecordReader;
    // A text of header lines alone (a record without moves, as written) is read too.
    int Read() { return ReadAll(nullptr); }

private:
    bool ReadLine(std::string_view line) override;
    bool IsMovePlace(std::string_view line) const override
    {
        return StartsWithMark(line) || (m_bMoves && !line.starts_with("*") && !line.starts_with("#"));
    }
    bool ReadMoveLine(std::string_view line);
    bool AddMove(std::string_view text);
};

bool CKi2Reader::ReadLine(std::string_view line)
{
    if (line.empty() || line.starts_with("#") || line.starts_with("&"))
        return true;
    if (line.starts_with("*")) {
        // The banner a KI2 file opens with ("* ---- ... ----") is no comment; before the first move any
        // other "*" line is the game comment, read back as the writer wrote it.
        if (m_bMoves || !IsBannerLine(line))
            AddComment(line.substr(1));
        return true;
    }
    if (StartsWithMark(line))
        return (m_bMoves || EndHeader()) && ReadMoveLine(line);
    const bool bBod = IsBodLine(line) || (!m_bMoves && line.starts_with("手数＝"));
    if (bBod || line.find("：") != std::string_view::npos) {
        static constexpr const char* s_szIgnored[] = {"掲載：", "棋戦詳細：", "肩書・段位：", "先手戦術：", "後手戦術：", "戦法："};
        for (const char* szKey : s_szIgnored)
            if (line.starts_with(szKey))
                return true;
        return ReadKeyLine(line, bBod);
    }
    if (m_bMoves && IsSummaryLine(line)) {
        ReadSummary(line);
        return true;
    }
    if (!m_bMoves)
        return FailHeaderLine(line);
    return StopBefore("指し手エラー [" + QuotedText(line) + "]");
}

bool CKi2Reader::ReadMoveLine(std::string_view line)
{
    std::size_t nPos = 0;
    while (nPos < line.size() && !m_Rec.m_bCut) {
        const std::size_t nNext = NextMark(line, nPos + 1);
        if (!AddMove(line.substr(nPos, nNext - nPos)))
            return false;
        nPos = nNext;
    }
    return true;
}

bool CKi2Reader::AddMove(std::string_view text)
{
    if (!CheckRoom(text))
        return false;
    CSST sst;
    if (ParseKi2Move(text, sst, m_Work, m_Rec.m_Moves.empty() ? nullptr : &m_Rec.m_Moves.back()) == 1) {
        OutputLog("指し手エラー(KI2)：" + QuotedText(text, KIF_LINE_MAX), 0x000080);
        OutputLog("\r\n");
        return StopBefore("指し手エラー [" + QuotedText(text) + "]");
    }
    AppendMove(sst, 0);
    return true;
}

}  // namespace

int ReadKI2(std::string_view text, CRecordData& record)
{
    CKi2Reader reader(text, record);
    return reader.Read();
}

int DetectKI2(std::string_view text)
{
    bool bMark = false;
    for (std::string_view mark : s_Marks) {
        const int nFound = FindLineStart(text, mark, KIF_LINE_MAX);
        if (nFound < 0)
            return 0;
        if (nFound > 0) {
            bMark = true;
            break;
        }
    }
    if (!bMark)
        return 0;
    CRecordData scratch;
    return ReadKI2(text, scratch);
}
