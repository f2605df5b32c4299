// Line reading and diagram addressing for the engine's text data files (formations, strategies).
#include "shared/data_text_reader.h"

#include <cerrno>
#include <climits>

#include "platform/codepage.h"
#include "platform/textwidth.h"
#include "shared/info_window.h"
#include "shared/utility.h"

// Every field is reset before the read, so after any failure the text is empty and ReadLine
// returns LINE_END at once. GetOpenFailure keeps the reason until the next Open or OpenText.
// DataFileOpenFailure receives errno as it stands right after ReadFileBytes fails.
int CDataTextReader::Open(const std::string& path)
{
    m_strText.clear();
    m_nPos = 0;
    m_nLineNumber = 0;
    m_strOpenFailure.clear();
    m_bEndedBetweenRecords = false;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        m_strOpenFailure = DataFileOpenFailure(errno);
        return OPEN_FAILED;
    }
    std::string utf8;
    if (!DecodeExternalText(bytes, utf8)) {
        m_strOpenFailure = "文字コードが不正です";
        return OPEN_BAD_TEXT;
    }
    // The decoded text is moved in only on success. After OPEN_BAD_TEXT the reader holds nothing.
    m_strText = std::move(utf8);
    return OPEN_OK;
}

// Resets the same fields as Open, but takes the text as given, with no decoding and no failure
// path.
void CDataTextReader::OpenText(const std::string& utf8)
{
    m_strText = utf8;
    m_nPos = 0;
    m_nLineNumber = 0;
    m_strOpenFailure.clear();
    m_bEndedBetweenRecords = false;
}

// Each call scans from m_nPos to the next LF. The next position lies past that LF, and a CR right
// before it is dropped. Example "ab\r\ncd": first call nEnd=3, nNext=4, so "ab"; second call finds
// no LF, nEnd=nNext=6, so "cd"; the third returns LINE_END. A text ending in LF yields no extra
// empty line.
int CDataTextReader::ReadLine(std::string& line)
{
    line.clear();
    if (m_nPos >= m_strText.size())
        return LINE_END;
    std::size_t nEnd = m_strText.find('\n', m_nPos);
    std::size_t nNext = nEnd == std::string::npos ? m_strText.size() : nEnd + 1;
    if (nEnd == std::string::npos)
        nEnd = m_strText.size();
    // The nEnd > m_nPos guard keeps an empty line from reading the byte before the line start,
    // which at position 0 would lie before the string.
    if (nEnd > m_nPos && m_strText[nEnd - 1] == '\r')
        nEnd--;
    line.assign(m_strText, m_nPos, nEnd - m_nPos);
    // Position and line count advance even for a too-long line, so GetLineNumber names that line
    // and the next call reads the line after it.
    m_nPos = nNext;
    m_nLineNumber++;
    // The limit is measured in display columns, not bytes.
    if (DisplayWidth(line) > LINE_WIDTH_MAX) {
        line = CutToWidth(line, LINE_WIDTH_MAX);
        return LINE_TOO_LONG;
    }
    return LINE_OK;
}

bool CDataTextReader::OpenLogged(const std::string& path, const std::string& label, const std::string& who)
{
    OutputLog(label + "読み込み [" + path + "]\r\n", 0, 0);
    const int nOpen = Open(path);
    if (nOpen == OPEN_FAILED)
        OutputLog(label + "[" + path + "]が開けません\r\n", CInfoWindow::ERROR_COLOUR, 0);
    else if (nOpen == OPEN_BAD_TEXT)
        OutputLog(who + "  " + label + "[" + path + "]の文字コードが不正です\r\n", CInfoWindow::ERROR_COLOUR, 0);
    return nOpen == OPEN_OK;
}

// The flag is cleared on every call, so it describes only this call's outcome. Skipped lines are
// consumed in the loop and never handed out.
bool CDataTextReader::ReadRecordLine(std::string& line, const std::string& who, const char* szEndTag,
                                     const std::string& name, bool& bStarted)
{
    m_bEndedBetweenRecords = false;
    for (;;) {
        const int nRead = ReadLine(line);
        if (nRead == LINE_END) {
            // Set only when the file ends before any line of this record, meaning the file was
            // read whole. A cut record or a too-long line leaves it false, so ReportStop then
            // reports.
            m_bEndedBetweenRecords = !bStarted;
            if (bStarted)
                OutputLog(who + "  " + szEndTag + "がないままファイルが終わりました [" + name + "]\r\n",
                          CInfoWindow::ERROR_COLOUR, 0);
            return false;
        }
        if (nRead == LINE_TOO_LONG) {
            OutputLog(who + "  行が長すぎます (" + std::to_string(m_nLineNumber) + "行目)\r\n",
                      CInfoWindow::ERROR_COLOUR, 0);
            return false;
        }
        if (!IsSkippedDataLine(line)) {
            bStarted = true;
            return true;
        }
    }
}

// Example: nKept=3 names "4件目", the record that stopped the load.
std::string CDataTextReader::ReportStop(const std::string& label, const std::string& path, int nKept) const
{
    if (m_bEndedBetweenRecords)
        return std::string();
    const std::string record = std::to_string(nKept + 1) + "件目";
    OutputLog(label + "[" + path + "]は" + record + "で読み込みを中止しました。読めた" + std::to_string(nKept) +
                  "件だけを使います\r\n",
              CInfoWindow::ERROR_COLOUR, 0);
    return record + "が途中で切れているか内容が不正なため、それ以降を読み込めませんでした";
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Only the first byte is tested, so a line of blanks after a leading "#" is also skipped.
bool IsSkippedDataLine(const std::string& line)
{
    return line.empty() || line[0] == '#' || line[0] == ' ' || line[0] == '\t';
}

bool StartsWith(const std::string& line, const char* szTag)
{
    // rfind starting at position 0 can only match at 0, so this is a prefix test.
    return line.rfind(szTag, 0) == 0;
}

std::string TagValue(const std::string& line, const char* szTag)
{
    // Expects the line to begin with the tag, as StartsWith checks. A line shorter than the tag
    // makes substr throw std::out_of_range.
    std::string value = line.substr(std::string(szTag).size());
    std::size_t nFirst = 0;
    while (nFirst < value.size() && IsBlank(value[nFirst]))
        nFirst++;
    return TrimRightBlanks(value.substr(nFirst));
}

std::string TrimRightBlanks(const std::string& text)
{
    std::size_t nEnd = text.size();
    while (nEnd > 0 && IsBlank(text[nEnd - 1]))
        nEnd--;
    return text.substr(0, nEnd);
}

int ParseDataInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (IsBlank(text[i]) || text[i] == '\v' || text[i] == '\f'))
        i++;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    // Accumulates in long long capped at INT_MAX+1, so long digit strings cannot overflow.
    // Negated, the cap is exactly INT_MIN; unnegated, it is clamped to INT_MAX. "99999999999"
    // gives INT_MAX, and "-2147483648" gives INT_MIN.
    long long nValue = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
        nValue = nValue * 10 + (text[i] - '0');
        if (nValue > static_cast<long long>(INT_MAX) + 1)
            nValue = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative)
        nValue = -nValue;
    if (nValue > INT_MAX)
        nValue = INT_MAX;
    return static_cast<int>(nValue);
}

int ParseDataSquare(const std::string& text)
{
    if (text.size() != 2 || text[0] < '1' || text[0] > '9' || text[1] < '1' || text[1] > '9')
        return -1;
    const int nFile = text[0] - '0';
    const int nRow = text[1] - '0';
    // Example "28": file 2, row 8, so 30+136-2 = 164. "11" gives 46.
    return 30 + 17 * nRow - nFile;
}

// Builds one entry per display column. A character of width 2 adds two entries with the same byte
// offset, the second marked as no start.
CDiagramText::CDiagramText(const std::string& utf8) : m_strText(utf8)
{
    std::size_t nPos = 0;
    while (nPos < m_strText.size()) {
        char32_t ch;
        std::size_t nLength;
        DecodeUtf8At(m_strText, nPos, ch, nLength);
        const int nWidth = CharDisplayWidth(ch);
        for (int i = 0; i < nWidth; i++) {
            m_nColumnByte.push_back(nPos);
            m_bColumnStart.push_back(i == 0);
        }
        nPos += nLength;
    }
}

std::string CDiagramText::CharAt(int nColumn) const
{
    // A column inside a wide character or past the end gives an empty string.
    if (nColumn < 0 || nColumn >= Width() || !m_bColumnStart[nColumn])
        return std::string();
    const std::size_t nPos = m_nColumnByte[nColumn];
    return m_strText.substr(nPos, Utf8CharLength(m_strText, nPos));
}

// Unlike CharAt, a column inside a wide character still works, starting at the byte of the
// character covering it.
std::string CDiagramText::RestFrom(int nColumn) const
{
    if (nColumn < 0 || nColumn >= Width())
        return std::string();
    return m_strText.substr(m_nColumnByte[nColumn]);
}
