/*
 * Parses pattern files line by line. The reader keeps the text and a read position, and each Next
 * call consumes lines up to the next closing board tag, filling the pattern from the tag lines it
 * meets. The kind is a member of the reader, so a <TYPE> line applies to every pattern after it.
 * CountRemaining looks ahead from the same position without moving it. IsExpectedMove checks a
 * move text against a pattern's comma-separated list.
 */
#include "tools/measure_pattern.h"

#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kType = "<TYPE>";
constexpr std::string_view kNo = "<NO>";
constexpr std::string_view kBest = "<BEST>";
constexpr std::string_view kBoard = "<BOARD>";
constexpr std::string_view kBoardEnd = "</BOARD>";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string TrimRight(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool StartsWith(std::string_view line, std::string_view tag) { return line.substr(0, tag.size()) == tag; }

}  // namespace

CMeasurePatternReader::CMeasurePatternReader(std::string text) : m_strText(std::move(text)) {}

bool CMeasurePatternReader::NextLine(std::string& line)
{
    if (m_nPos >= m_strText.size())
        return false;
    std::size_t end = m_strText.find('\n', m_nPos);
    if (end == std::string::npos)
        end = m_strText.size();
    line.assign(m_strText, m_nPos, end - m_nPos);
    // The position moves past the LF. The last line need not end with one, and a text ending in LF
    // yields no extra empty line.
    m_nPos = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

int CMeasurePatternReader::Next(CMeasurePattern& pattern, std::string* pError)
{
    pattern.m_strNo.clear();
    pattern.m_strBest.clear();
    pattern.m_strDiagram.clear();
    bool bInBoard = false;
    std::string line;
    while (NextLine(line)) {
        const std::string_view view(line);
        // Comment lines are skipped before any other test, inside a board block too.
        if (StartsWith(view, "#"))
            continue;
        if (StartsWith(view, kNo)) {
            pattern.m_strNo = TrimRight(view.substr(kNo.size()));
        } else if (StartsWith(view, kBest)) {
            pattern.m_strBest = std::string(view.substr(kBest.size()));
        } else if (StartsWith(view, kBoardEnd)) {
            pattern.m_nKind = m_nKind;
            // Init returning 0 means the diagram did not read; the texts gathered so far stay in
            // the pattern for the caller to show.
            if (pattern.m_Board.Init(pattern.m_strDiagram, pError) == 0)
                return READ_BAD_DIAGRAM;
            return READ_PATTERN;
        } else if (bInBoard) {
            pattern.m_strDiagram += line;
            pattern.m_strDiagram += '\n';
        } else if (StartsWith(view, kBoard)) {
            bInBoard = true;
        } else if (StartsWith(view, kType)) {
            const std::string_view kind = TrimBlanks(view.substr(kType.size()));
            if (StartsWith(kind, "NORMAL"))
                m_nKind = MEASURE_KIND_NORMAL;
            else if (StartsWith(kind, "TSUME"))
                m_nKind = MEASURE_KIND_TSUME;
        }
    }
    return READ_END;
}

int CMeasurePatternReader::CountRemaining() const
{
    int n = 0;
    // Each search starts past the previous match, so every closing tag after the read position is
    // counted once.
    for (std::size_t pos = m_strText.find(kBoardEnd, m_nPos); pos != std::string::npos;
         pos = m_strText.find(kBoardEnd, pos + kBoardEnd.size()))
        n++;
    return n;
}

bool IsExpectedMove(const std::string& strBest, const std::string& strMove)
{
    std::string_view rest(strBest);
    for (;;) {
        const std::size_t comma = rest.find(',');
        // Example: with the list "歩76-77, 飛28-26" and the move "飛28-26", the first entry fails,
        // and the rest " 飛28-26" trims to a match.
        if (TrimBlanks(rest.substr(0, comma)) == strMove)
            return true;
        if (comma == std::string_view::npos)
            return false;
        rest.remove_prefix(comma + 1);
    }
}
