#include "app/kifu_list.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/textwidth.h"
#include "records/tavrine_doc.h"
#include "shared/utility.h"

namespace {

constexpr int NO_BRACKET_NUMBER = 0x10000;

// Entries the list may show: the record's size, never past the arrays that go with it.
int EntryCount(const CTavrineDoc& doc)
{
    return std::clamp(doc.m_Kifu.m_nSize, 0, KIFU_MOVE_MAX);
}

// The side whose cumulative time entry i carries: the entry's owner, or for an entry without one the
// side whose turn it was.
int MoverOf(const CTavrineDoc& doc, int i)
{
    const int nOwner = doc.m_Kifu[i].m_nSrcOwner;
    if (nOwner == 0 || nOwner == 1)
        return nOwner;
    return (doc.m_StartBoard.m_nSide + i) & 1;
}

// Parts 1-3 of a line: the move number, the move's KIF text, its own seconds and the mover's
// cumulative time as minutes:seconds.
std::string MoveLine(const CTavrineDoc& doc, int i, int nPrevTime)
{
    std::string move;
    doc.m_Kifu[i].GetKIFString(move);
    const int nTime = doc.m_nTime[i];
    char number[16];
    std::snprintf(number, sizeof(number), "%3d ", i + 1);
    char times[48];
    std::snprintf(times, sizeof(times), " %3d %02d:%02d", nTime - nPrevTime, nTime / 60, nTime % 60);
    return number + move + times;
}

bool Contains(const std::string& text, const char* pszWord)
{
    return text.find(pszWord) != std::string::npos;
}

// The bracketed number of the comment line that starts at pos, or NO_BRACKET_NUMBER.
int LineNumberAt(const std::string& comment, std::size_t pos)
{
    return ParseBracketNumber(GetLine(comment, static_cast<int>(pos)));
}

// An optional sign and the leading digits; 0 without digits, held within int.
int LeadingNumber(const std::string& text)
{
    std::size_t p = 0;
    const bool bNegative = p < text.size() && text[p] == '-';
    if (p < text.size() && (text[p] == '-' || text[p] == '+'))
        p++;
    long long value = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; p++)
        value = std::min<long long>(value * 10 + (text[p] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = bNegative ? -value : std::min<long long>(value, INT_MAX);
    return static_cast<int>(value);
}

std::string FormatEval(int nEval)
{
    char buffer[24];
    std::snprintf(buffer, sizeof(buffer), " %6d", nEval);
    return buffer;
}

// What the comment of the position after the move yields: the evaluation (into eval, 0 when none) and
// the text of parts 4 and 5 of the line. The first form the comment contains gives the evaluation.
std::string CommentPart(const std::string& comment, int& eval)
{
    std::string part;
    eval = 0;
    const auto takeLineNumber = [&](std::size_t pos) {
        const int nValue = LineNumberAt(comment, pos);
        if (nValue != NO_BRACKET_NUMBER) {
            part += FormatEval(nValue);
            eval = nValue;
        }
    };
    static const char kEvalWord[] = "評価値:";
    if (const std::size_t pos = comment.find("### 指し手:"); pos != std::string::npos) {
        takeLineNumber(pos);
    } else if (const std::size_t at = comment.find(kEvalWord); at != std::string::npos) {
        const std::size_t start = at + sizeof(kEvalWord) - 1;
        const std::size_t blank = comment.find(' ', start);
        const std::string text = blank == std::string::npos ? std::string() : comment.substr(start, blank - start);
        part += " " + PadLeft(text, 6);
        eval = LeadingNumber(text);
    } else if (const std::size_t line = comment.find("#指し手"); line != std::string::npos) {
        takeLineNumber(line);
        if (Contains(GetLine(comment, static_cast<int>(line)), "悪手"))
            part += " 悪";
        else if (Contains(comment, "疑問"))
            part += " 疑";
        else if (Contains(comment, "好手"))
            part += " 好";
    } else if (const std::size_t shape = comment.find("#形勢"); shape != std::string::npos) {
        takeLineNumber(shape);
    }
    if (Contains(comment, "### 悪手"))
        part += " 悪";
    else if (Contains(comment, "### 疑問手"))
        part += " 疑";
    if (Contains(comment, "[定跡") || Contains(comment, "#定跡手"))
        part += "        定";
    return part;
}

}  // namespace

std::vector<std::string> BuildKifuList(CTavrineDoc& doc)
{
    const int nCount = EntryCount(doc);
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(nCount) + 1);
    lines.emplace_back("  0 開始局面");
    // The cumulative time of each side's previous move.
    int nPrevTime[2] = {0, 0};
    for (int i = 0; i < nCount; i++) {
        const int n = i + 1;
        const int nSide = MoverOf(doc, i);
        std::string line = MoveLine(doc, i, nPrevTime[nSide]);
        nPrevTime[nSide] = doc.m_nTime[i];
        line += CommentPart(doc.m_strComment[n], doc.m_nEval[n]);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string FormatKifuListMoveLine(const CTavrineDoc& doc, int nIndex)
{
    if (nIndex < 0 || nIndex >= EntryCount(doc))
        return {};
    const int nSide = MoverOf(doc, nIndex);
    int nPrevTime = 0;
    for (int i = nIndex - 1; i >= 0; i--) {
        if (MoverOf(doc, i) == nSide) {
            nPrevTime = doc.m_nTime[i];
            break;
        }
    }
    return MoveLine(doc, nIndex, nPrevTime);
}
