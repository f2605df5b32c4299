// Writing CSA texts (V2.2): names and "$" information, the start position, one line per entry with the
// seconds its mover used, and the comments as "'*" lines.
#include <algorithm>
#include <cstdio>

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

// The text of entry i. A win by foul of the side to move is the other side's foul, the standard's
// "%+ILLEGAL_ACTION" or "%-ILLEGAL_ACTION" naming the offender, which reads back as it was.
std::string EntryText(const CRecordData& rec, int i)
{
    const int nSideToMove = (rec.m_StartBoard.m_nSide + i) & 1;
    const CSST sst = FoulOfSideToMove(rec.m_Moves[i], nSideToMove);
    if (sst.m_nStatus == SST_FOUL_WIN)
        return sst.m_nSrcOwner == 0 ? "%-ILLEGAL_ACTION" : "%+ILLEGAL_ACTION";
    std::string text;
    sst.GetCSA(text);
    return text;
}

// Reads an unsigned decimal number of 1..nMaxDigits digits at nPos; false when none stands there.
bool TakeNumber(std::string_view text, std::size_t& nPos, int nMaxDigits, int& nValue)
{
    nValue = 0;
    int nDigits = 0;
    while (nPos < text.size() && text[nPos] >= '0' && text[nPos] <= '9' && nDigits < nMaxDigits) {
        nValue = nValue * 10 + (text[nPos++] - '0');
        nDigits++;
    }
    return nDigits > 0 && !(nPos < text.size() && text[nPos] >= '0' && text[nPos] <= '9');
}

bool TakeWord(std::string_view text, std::size_t& nPos, std::string_view word)
{
    if (text.substr(nPos, word.size()) != word)
        return false;
    nPos += word.size();
    return true;
}

// A date text as the program writes it ("2024/01/02(火) 10:20:30") or as records carry it ("2024/1/2",
// "2024-01-02 10:20", "2024年1月2日 10:20:30") in the form of the CSA "$START_TIME:" line:
// "YYYY/MM/DD HH:MM:SS", or "YYYY/MM/DD" without a time of day. Empty when it is no such date.
std::string CsaDateText(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::size_t p = 0;
    int nYear = 0, nMonth = 0, nDay = 0;
    const bool bKanji = [&] {
        std::size_t q = 0;
        int n = 0;
        return TakeNumber(text, q, 4, n) && TakeWord(text, q, "年");
    }();
    const std::string_view sep1 = bKanji ? "年" : (text.find('-') != std::string_view::npos ? "-" : "/");
    const std::string_view sep2 = bKanji ? "月" : sep1;
    if (!TakeNumber(text, p, 4, nYear) || !TakeWord(text, p, sep1) || !TakeNumber(text, p, 2, nMonth) ||
        !TakeWord(text, p, sep2) || !TakeNumber(text, p, 2, nDay) || (bKanji && !TakeWord(text, p, "日")))
        return std::string();
    if (nYear < 1000 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31)
        return std::string();
    // A weekday in parentheses, ASCII or full-width.
    if (TakeWord(text, p, "(") || TakeWord(text, p, "（")) {
        const std::size_t close = std::min(text.find(')', p), text.find("）", p));
        if (close == std::string_view::npos || close - p > 12)
            return std::string();
        p = close + (text[close] == ')' ? 1 : std::string_view("）").size());
    }
    char szDate[48];
    std::snprintf(szDate, sizeof(szDate), "%04d/%02d/%02d", nYear, nMonth, nDay);
    while (TakeWord(text, p, " ") || TakeWord(text, p, "　")) {
    }
    if (p == text.size())
        return szDate;
    int nHour = 0, nMinute = 0, nSecond = 0;
    if (!TakeNumber(text, p, 2, nHour) || !TakeWord(text, p, ":") || !TakeNumber(text, p, 2, nMinute))
        return std::string();
    if (TakeWord(text, p, ":") && !TakeNumber(text, p, 2, nSecond))
        return std::string();
    if (p != text.size() || nHour > 23 || nMinute > 59 || nSecond > 59)
        return std::string();
    char szTime[48];
    std::snprintf(szTime, sizeof(szTime), " %02d:%02d:%02d", nHour, nMinute, nSecond);
    return szDate + std::string(szTime);
}

// The start or end date: the "$" line in the standard's form when the text is a date, else the text
// as a comment, so that nothing another program cannot read stands in a "$" line.
void WriteDateLine(std::string& out, const char* szKey, const char* szComment, const std::string& date)
{
    if (date.empty())
        return;
    const std::string strCsa = CsaDateText(date);
    if (!strCsa.empty())
        out += szKey + strCsa + "\r\n";
    else
        out += szComment + OneLine(date) + "\r\n";
}

void WriteHeader(std::string& out, const CRecordData& rec)
{
    out += "V2.2\r\n";
    out += "' ----  Tavrine V" + std::string(TAVRINE_RECORD_VERSION) + " 棋譜ファイル  ----\r\n";
    out += "N+" + OneLine(rec.m_strName[0]) + "\r\n";
    out += "N-" + OneLine(rec.m_strName[1]) + "\r\n";
    out += "$EVENT:" + OneLine(rec.m_strEvent) + "\r\n";
    WriteDateLine(out, "$START_TIME:", "' 開始日時：", rec.m_strStartTime);
    WriteDateLine(out, "$END_TIME:", "' 終了日時：", rec.m_strEndTime);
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
        const int nOwn = OwnSeconds(rec, i, nPrevious);
        out += text + ",T" + std::to_string(nOwn) + "\r\n";
        WriteCommentLines(out, rec.Comment(i + 1), "'*");
    }
}
