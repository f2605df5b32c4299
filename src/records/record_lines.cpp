#include "records/record_lines.h"

#include <cstdio>

#include "platform/textwidth.h"
#include "shared/info_window.h"

bool CRecordLineReader::Next(std::string_view& line)
{
    if (m_nPos >= m_Text.size())
        return false;
    const std::size_t end = m_Text.find_first_of("\r\n", m_nPos);
    const std::size_t stop = end == std::string_view::npos ? m_Text.size() : end;
    line = m_Text.substr(m_nPos, stop - m_nPos);
    m_nPos = stop;
    if (m_nPos < m_Text.size() && m_Text[m_nPos] == '\r')
        m_nPos++;
    if (m_nPos < m_Text.size() && m_Text[m_nPos] == '\n')
        m_nPos++;
    m_nLine++;
    return true;
}

std::string CRecordLineReader::Error(const std::string& reason) const
{
    char szLine[32];
    std::snprintf(szLine, sizeof(szLine), "%d行目: ", m_nLine);
    return szLine + reason;
}

int FindLineStart(std::string_view text, std::string_view start, int nMaxWidth)
{
    CRecordLineReader lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        if (DisplayWidth(line) > nMaxWidth) {
            OutputLog("長すぎる行が存在する\r\n");
            return -1;
        }
        if (line.substr(0, start.size()) == start)
            return 1;
    }
    return 0;
}

void AppendEntry(CRecordData& record, CBoard& work, const CSST& sst, int nSeconds)
{
    const std::size_t n = record.m_Moves.size();
    record.m_Moves.push_back(sst);
    record.m_nTime.push_back(nSeconds);
    record.m_strComment.resize(n + 2);
    record.m_strComment[n + 1].clear();
    CBoardUndo undo;
    undo.ClearLog();
    work.Move(sst, undo);
}

void AppendCommentLine(CRecordData& record, int& nCommentOf, std::string_view text)
{
    const std::size_t k = record.m_Moves.size();
    if (record.m_strComment.size() <= k)
        record.m_strComment.resize(k + 1);
    if (nCommentOf == static_cast<int>(k))
        record.m_strComment[k] += "\r\n";
    nCommentOf = static_cast<int>(k);
    record.m_strComment[k].append(text);
}

void WriteCommentLines(std::string& out, const std::string& comment, std::string_view mark)
{
    if (comment.empty())
        return;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t lf = comment.find('\n', pos);
        std::string_view piece(comment.data() + pos, (lf == std::string::npos ? comment.size() : lf) - pos);
        if (!piece.empty() && piece.back() == '\r')
            piece.remove_suffix(1);
        out.append(mark).append(piece).append("\r\n");
        if (lf == std::string::npos)
            break;
        pos = lf + 1;
    }
}

std::string OneLine(std::string value)
{
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    return value;
}
