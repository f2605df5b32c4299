// Reading Yahoo-style records: name lines and one marked move per line.
#include "records/yahoo_record.h"

#include <algorithm>

#include "platform/textwidth.h"
#include "records/kif.h"
#include "records/record_lines.h"

namespace {

// Reads a Yahoo-style paste line by line into a record. CYahooReader pulls lines from
// CRecordLineReader, stops at a faulty or undecoded line, skips "#" and blank lines, takes name
// lines, and passes every other line to ParseYahooMove, whose move AppendEntry plays on m_Work.
// m_Work is copied from the start board only after Reset, so each move is read against the
// position that the entries before it left. The first failure stores its reason in m_strError and
// ends the read with 0.
constexpr std::string_view MARK_SENTE = "▲";
constexpr std::string_view MARK_GOTE = "△";
constexpr std::string_view KEY_COLON = "：";
constexpr std::string_view WIDE_BLANK = "　";

bool StartsWith(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }

std::string_view TrimTrailingBlanks(std::string_view text)
{
    for (;;) {
        if (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        else if (text.size() >= WIDE_BLANK.size() && text.substr(text.size() - WIDE_BLANK.size()) == WIDE_BLANK)
            text.remove_suffix(WIDE_BLANK.size());
        else
            return text;
    }
}

bool IsBlankLine(std::string_view line) { return TrimTrailingBlanks(line).empty(); }

class CYahooReader {
public:
    CYahooReader(std::string_view text, CRecordData& record) : m_Lines(text), m_Rec(record) {}
    int Read();

private:
    bool Fail(const std::string& reason);
    bool ReadNameLine(std::string_view line);
    bool ReadMoveLine(std::string_view line);

    CRecordLineReader m_Lines;
    CRecordData& m_Rec;
    CBoard m_Work{};
};

bool CYahooReader::Fail(const std::string& reason)
{
    m_Rec.m_strError = m_Lines.Error(reason);
    return false;
}

// "先手：" and "後手：" give the names; other key or diagram lines are read as moves (and so refused).
bool CYahooReader::ReadNameLine(std::string_view line)
{
    static constexpr std::string_view s_Keys[2] = {"先手：", "後手："};
    for (int side = 0; side < 2; side++) {
        if (StartsWith(line, s_Keys[side])) {
            m_Rec.m_strName[side] = TrimTrailingBlanks(line.substr(s_Keys[side].size()));
            return true;
        }
    }
    return false;
}

bool CYahooReader::ReadMoveLine(std::string_view line)
{
    const int n = static_cast<int>(m_Rec.m_Moves.size());
    if (n >= KIFU_MOVE_MAX)
        return Fail("手数が多すぎる (最大" + std::to_string(KIFU_MOVE_MAX) + "手)");
    CSST sst;
    // pLast lets a 同 move take the previous entry's square; the first move has none, so null is
    // passed.
    if (ParseYahooMove(line, sst, m_Work, n > 0 ? &m_Rec.m_Moves.back() : nullptr) != 0)
        return Fail("指し手エラー [" + std::string(WholeCharacters(line, 0, 64)) + "]");
    AppendEntry(m_Rec, m_Work, sst, 0);
    return true;
}

int CYahooReader::Read()
{
    m_Rec.Reset();
    m_Rec.m_strComment.assign(1, std::string());
    m_Work = m_Rec.m_StartBoard;
    std::string_view line;
    while (m_Lines.Next(line)) {
        const std::string fault = LineFault(line, YAHOO_LINE_MAX);
        if (!fault.empty())
            return Fail(fault), 0;
        // Every line is a name or a move: one that did not decode is never read around.
        std::string strReadable, strUndecoded;
        if (TakeUndecodedLine(line, strReadable, strUndecoded))
            return Fail(strUndecoded), 0;
        // Pasted texts carry blank lines between their parts.
        if (StartsWith(line, "#") || IsBlankLine(line))
            continue;
        // A "*" line is never a name. A line is tried as a name only when it looks like a key or
        // diagram line, and a key other than the two names falls through to ReadMoveLine and fails
        // there.
        const bool bKeyLike = !StartsWith(line, "*") && (IsBodLine(line) || line.find(KEY_COLON) != std::string_view::npos);
        if (bKeyLike && ReadNameLine(line))
            continue;
        if (!ReadMoveLine(line))
            return 0;
    }
    // A text of names or comments alone is no record.
    if (m_Rec.m_Moves.empty())
        return Fail("指し手がない"), 0;
    return 1;
}

}  // namespace

int ParseYahooMove(std::string_view line, CSST& sst, const CBoard& board, const CSST* pLast)
{
    const std::size_t sente = line.find(MARK_SENTE);
    const std::size_t gote = line.find(MARK_GOTE);
    // min picks whichever mark comes first, and stays npos only when the line has neither. For
    // "▲７六歩", sente is 0 and gote is npos, so mark is 0.
    const std::size_t mark = std::min(sente, gote);
    sst.Clear();
    // The mark must belong to the side to move, so a "△" line read on the first player's turn
    // returns 1.
    if (mark == std::string_view::npos || (mark == sente ? 0 : 1) != board.m_nSide)
        return 1;
    int nSeconds = 0;
    CSST read;
    // The move time read into nSeconds is dropped. Any result that is not a plain move is refused,
    // so a closing word never becomes an entry.
    if (ParseKifMove(line.substr(mark + MARK_SENTE.size()), read, board, nSeconds, pLast) != 0 ||
        read.m_nStatus != SST_MOVE)
        return 1;
    sst = read;
    return 0;
}

int ReadYahoo(std::string_view text, CRecordData& record)
{
    return CYahooReader(text, record).Read();
}

int DetectYahoo(std::string_view text)
{
    // The full read runs on a throwaway record, so detection leaves the caller's record untouched.
    CRecordData scratch;
    return ReadYahoo(text, scratch);
}
