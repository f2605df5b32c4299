// Reading KI2 texts: KIF's header keys and start diagram, then move lines of one or more moves each,
// move comments and the summary. Everything goes into the caller's scratch record; the first problem
// refuses the whole text.
#include <cstdio>

#include "platform/textwidth.h"
#include "records/ki2.h"
#include "records/kif.h"
#include "shared/info_window.h"

namespace {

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

class CKi2Reader {
public:
    CKi2Reader(std::string_view text, CRecordData& record) : m_Text(text), m_Rec(record) {}
    int Read();

private:
    bool NextLine(std::string_view& line);
    bool Fail(const std::string& reason);
    bool ReadLine(std::string_view line);
    bool ReadKeyLine(std::string_view line);
    bool EndHeader();
    bool ReadMoveLine(std::string_view line);
    bool AddMove(std::string_view text);
    void AddComment(std::string_view text);

    std::string_view m_Text;
    std::size_t m_nPos = 0;
    int m_nLine = 0;
    CRecordData& m_Rec;
    CBoard m_Work{};
    std::string m_strDiagram;
    int m_nKeyTeai = 0;  // the index 手合割 named
    bool m_bMoves = false;
    bool m_bEnded = false;  // a 変化 line was met
    int m_nCommentOf = -1;  // the position whose comment the last "*" line went to
};

bool CKi2Reader::NextLine(std::string_view& line)
{
    // Line ends, empty lines included, are skipped here; the line count still counts every line.
    while (m_nPos < m_Text.size() && (m_Text[m_nPos] == '\r' || m_Text[m_nPos] == '\n')) {
        if (m_Text[m_nPos] == '\n')
            m_nLine++;
        m_nPos++;
    }
    if (m_nPos >= m_Text.size())
        return false;
    const std::size_t end = m_Text.find_first_of("\r\n", m_nPos);
    const std::size_t stop = end == std::string_view::npos ? m_Text.size() : end;
    line = m_Text.substr(m_nPos, stop - m_nPos);
    m_nPos = stop;
    return true;
}

bool CKi2Reader::Fail(const std::string& reason)
{
    char szLine[32];
    std::snprintf(szLine, sizeof(szLine), "%d行目: ", m_nLine + 1);
    m_Rec.m_strError = szLine + reason;
    return false;
}

int CKi2Reader::Read()
{
    m_Rec.Reset();
    m_Rec.m_strComment.assign(1, std::string());
    m_Work = m_Rec.m_StartBoard;
    std::string_view line;
    while (!m_bEnded && NextLine(line)) {
        if (DisplayWidth(line) > KIF_LINE_MAX)
            return Fail("長すぎる行が存在する"), 0;
        if (!ReadLine(line))
            return 0;
    }
    if (!m_bMoves)
        return Fail("指し手の行がない"), 0;
    m_Rec.m_strComment.resize(m_Rec.m_Moves.size() + 1);
    return 1;
}

bool CKi2Reader::ReadLine(std::string_view line)
{
    if (line.starts_with("#") || line.starts_with("&"))
        return true;
    if (line.starts_with("*")) {
        // Before the first move a "*" line is the writer's banner or the game comment: not read.
        if (m_bMoves)
            AddComment(line.substr(1));
        return true;
    }
    if (StartsWithMark(line))
        return (m_bMoves || EndHeader()) && ReadMoveLine(line);
    if (IsBodLine(line) || line.find("：") != std::string_view::npos)
        return ReadKeyLine(line);
    if (m_bMoves && IsSummaryLine(line)) {
        m_Rec.m_nWinner = SummaryWinner(line, m_Rec, m_Work.m_nSide);
        return true;
    }
    if (!m_bMoves)
        return Fail("棋譜の先頭部分に読めない行がある [" + std::string(line) + "]");
    return Fail("指し手エラー [" + std::string(line) + "]");
}

bool CKi2Reader::ReadKeyLine(std::string_view line)
{
    static constexpr const char* s_szIgnored[] = {"掲載：", "棋戦詳細：", "肩書・段位：", "先手戦術：", "後手戦術：", "戦法："};
    for (const char* szKey : s_szIgnored)
        if (line.starts_with(szKey))
            return true;
    if (ReadRecordTextKey(line, m_Rec))
        return true;
    if (line.starts_with("手合割：")) {
        std::string_view value = line.substr(std::string_view("手合割：").size());
        while (value.starts_with(" ") || value.starts_with("　"))
            value.remove_prefix(value.starts_with(" ") ? 1 : std::string_view("　").size());
        std::string strError;
        if (!ReadTeaiValue(value, m_Rec, m_nKeyTeai, strError))
            return Fail(strError);
        m_Work = m_Rec.m_StartBoard;
        return true;
    }
    if (m_bMoves && line.starts_with("変化：")) {
        OutputLog("分岐棋譜には対応していません(変化の手前まで読み込みます)\r\n");
        m_bEnded = true;
        return true;
    }
    if (!m_bMoves && (IsBodLine(line) || line.starts_with("手数＝"))) {
        m_strDiagram.append(line).append("\r\n");
        if (DisplayWidth(m_strDiagram) > KIF_DIAGRAM_MAX)
            return Fail("初期盤面の図が長すぎる");
        return true;
    }
    OutputLog("未定義キーワード [" + std::string(line) + "]\r\n");
    return true;
}

bool CKi2Reader::EndHeader()
{
    m_bMoves = true;
    std::string strError;
    if (!m_strDiagram.empty() && !SetStartFromDiagram(m_strDiagram, m_nKeyTeai, m_Rec, strError))
        return Fail(strError);
    m_Work = m_Rec.m_StartBoard;
    return true;
}

bool CKi2Reader::ReadMoveLine(std::string_view line)
{
    std::size_t nPos = 0;
    while (nPos < line.size()) {
        const std::size_t nNext = NextMark(line, nPos + 1);
        if (!AddMove(line.substr(nPos, nNext - nPos)))
            return false;
        nPos = nNext;
    }
    return true;
}

bool CKi2Reader::AddMove(std::string_view text)
{
    const int n = static_cast<int>(m_Rec.m_Moves.size());
    if (n >= KIFU_MOVE_MAX)
        return Fail("手数が多すぎる (最大" + std::to_string(KIFU_MOVE_MAX) + "手)");
    if (n > 0 && m_Rec.m_Moves.back().m_nStatus >= SST_RESIGN)
        return Fail("終局の後に指し手がある [" + std::string(text) + "]");
    CSST sst;
    if (ParseKi2Move(text, sst, m_Work, n > 0 ? &m_Rec.m_Moves.back() : nullptr) == 1) {
        OutputLog("指し手エラー(KI2)：" + std::string(text), 0x000080);
        OutputLog("\r\n");
        return Fail("指し手エラー [" + std::string(text) + "]");
    }
    CBoardUndo undo;
    undo.ClearLog();
    m_Work.Move(sst, undo);
    m_Rec.m_Moves.push_back(sst);
    m_Rec.m_nTime.push_back(0);
    m_Rec.m_strComment.resize(n + 2);
    m_Rec.m_strComment[n + 1].clear();
    return true;
}

void CKi2Reader::AddComment(std::string_view text) { AddRecordComment(m_Rec, m_nCommentOf, text); }

}  // namespace

int ReadKI2(std::string_view text, CRecordData& record)
{
    CKi2Reader reader(text, record);
    return reader.Read();
}

int DetectKI2(std::string_view text)
{
    std::size_t pos = 0;
    bool bMark = false;
    while (!bMark && pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::string_view line = text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
        if (DisplayWidth(line) > KIF_LINE_MAX) {
            OutputLog("長すぎる行が存在する\r\n");
            return 0;
        }
        bMark = StartsWithMark(line);
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    if (!bMark)
        return 0;
    CRecordData scratch;
    return ReadKI2(text, scratch);
}
