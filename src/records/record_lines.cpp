/*
 * Splits record texts into numbered lines and builds the "N行目: " prefix of reasons. It screens
 * lines for width and NUL bytes, and turns lines the decoder marked as undecoded into a readable
 * text, a quoted reason and alternative readings. Readers grow a CRecordData through AppendEntry
 * and AppendCommentLine in step with a working board, so entry i of m_Moves and m_nTime is the
 * same entry and m_strComment[n] follows entry n. Writers put comments and times back out with
 * WriteCommentLines, WrittenSeconds, OwnSeconds and OneLine, while CReadAroundLines gathers the
 * warnings for lines read only in part.
 */
#include "records/record_lines.h"

#include <algorithm>
#include <cstdio>

#include "platform/textwidth.h"
#include "shared/info_window.h"

// Each line is a view into the text, so it stays valid only while the text does.
bool CRecordLineReader::Next(std::string_view& line)
{
    if (m_nPos >= m_Text.size())
        return false;
    const std::size_t end = m_Text.find_first_of("\r\n", m_nPos);
    const std::size_t stop = end == std::string_view::npos ? m_Text.size() : end;
    line = m_Text.substr(m_nPos, stop - m_nPos);
    m_nPos = stop;
    // CR is skipped before LF, so CR LF ends one line, while LF CR ends two lines with an empty
    // one between them. A text ending in a line end gives no empty last line.
    if (m_nPos < m_Text.size() && m_Text[m_nPos] == '\r')
        m_nPos++;
    if (m_nPos < m_Text.size() && m_Text[m_nPos] == '\n')
        m_nPos++;
    // The count rises only when a line is handed out, so Number gives the line returned last.
    m_nLine++;
    return true;
}

std::string CRecordLineReader::ErrorAt(int nLine, const std::string& reason)
{
    if (nLine == 0)
        return reason;
    char szLine[32];
    // Eleven digits of an int plus the 8-byte suffix fit the 32-byte buffer.
    std::snprintf(szLine, sizeof(szLine), "%d行目: ", nLine);
    return szLine + reason;
}

std::string LineFault(std::string_view line, int nMaxWidth)
{
    // Width is tested first, so a long line that also holds a NUL reports only its length.
    if (DisplayWidth(line) > nMaxWidth)
        return "長すぎる行が存在する";
    if (line.find('\0') != std::string_view::npos)
        return "NUL文字(0x00)がある [" + QuotedText(line) + "]";
    return std::string();
}

std::string QuotedText(std::string_view text, int nWidth)
{
    std::string shown;
    for (char c : text) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    const std::string cut = CutToWidth(shown, nWidth);
    // The ellipsis is added only when the cut text is shorter than the escaped one, so a text
    // within nWidth comes back whole.
    return cut.size() < shown.size() ? cut + "…" : cut;
}

// An empty text counts as blank.
bool IsBlankText(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

int FindLineStart(std::string_view text, std::string_view start, int nMaxWidth)
{
    CRecordLineReader lines(text);
    std::string_view line;
    // Only lines up to the first match are screened, so a faulty line after the match goes unseen.
    while (lines.Next(line)) {
        const std::string fault = LineFault(line, nMaxWidth);
        if (!fault.empty()) {
            OutputLog(fault + "\r\n");
            return -1;
        }
        // The substr is clamped to the line, so a line shorter than start cannot match.
        if (line.substr(0, start.size()) == start)
            return 1;
    }
    return 0;
}

namespace {

// Only digits and uppercase A-F count, so a mark followed by lowercase digits stays an ordinary
// byte.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The line after its mark with each undecoded byte dropped (readable) or shown as \xHH.
std::string UndecodedText(std::string_view line, bool bShowBytes)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); i++) {
        // A mark counts as a byte only with two hex digits after it, and i + 2 < size keeps both
        // inside the line.
        if (line[i] == UNDECODED_BYTE_MARK && i + 2 < line.size() && IsHexDigit(line[i + 1]) &&
            IsHexDigit(line[i + 2])) {
            if (bShowBytes)
                out.append("\\x").append(line.substr(i + 1, 2));
            // This skips the two digits, and the loop's i++ then skips the mark.
            i += 2;
            continue;
        }
        out += line[i];
    }
    return out;
}

bool IsUndecodedLine(std::string_view line)
{
    return !line.empty() && (line[0] == UNDECODED_CP932_MARK || line[0] == UNDECODED_UTF8_MARK);
}

// One piece of a line that did not decode (its mark taken off): a character that decoded, or a byte
// that did not, as the decoder marked it.
struct CLinePiece {
    std::string_view m_Text;
    bool m_bUndecoded;
};

std::vector<CLinePiece> LinePieces(std::string_view line)
{
    std::vector<CLinePiece> pieces;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == UNDECODED_BYTE_MARK && i + 2 < line.size() && IsHexDigit(line[i + 1]) &&
            IsHexDigit(line[i + 2])) {
            pieces.push_back({line.substr(i, 3), true});
            i += 3;
            continue;
        }
        // The length is floored at 1 so that the loop always advances, even where Utf8CharLength
        // gives 0.
        const std::size_t n = std::max<std::size_t>(Utf8CharLength(line, i), 1);
        pieces.push_back({line.substr(i, n), false});
        i += n;
    }
    return pieces;
}

bool IsAsciiLetterOrDigit(unsigned char c)
{
    // Setting bit 0x20 folds uppercase into lowercase, so one range test covers both; for example
    // 'G' (0x47) becomes 'g' (0x67).
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// A character that a byte which did not decode leaves after itself: the byte after a lead byte that
// takes no such trail byte is read alone (a sign, blank or control; a letter or digit may be the line's
// own).
bool IsLeftAfterBadByte(std::string_view ch)
{
    const auto c = static_cast<unsigned char>(ch[0]);
    // Only a single ASCII byte other than a letter or digit counts.
    return ch.size() == 1 && c < 0x80 && !IsAsciiLetterOrDigit(c);
}

bool IsStrayCharacter(std::string_view ch)
{
    const auto c = static_cast<unsigned char>(ch[0]);
    // Every multibyte character except the ideographic space is stray.
    if (ch.size() > 1)
        return ch != "　";
    // A lone byte from 0x80 up counts as stray too.
    if (c >= 0x80)
        return true;
    // Blanks, letters and digits may begin a line's own text; "*", "#", "'" and "&" begin lines of their own.
    return !IsAsciiLetterOrDigit(c) && c != ' ' && c != '\t' && c != '*' && c != '#' && c != '\'' && c != '&';
}

}  // namespace

bool TakeUndecodedLine(std::string_view line, std::string& readable, std::string& reason)
{
    if (!IsUndecodedLine(line))
        return false;
    const bool bCp932 = line[0] == UNDECODED_CP932_MARK;
    // The mark is removed first, so the reason quotes the line without it. readable drops the
    // undecoded bytes, while the reason shows them as \xHH.
    line.remove_prefix(1);
    readable = UndecodedText(line, false);
    reason = std::string(bCp932 ? "Shift_JIS(CP932)" : "UTF-8") + "として読めない文字がある [" +
             QuotedText(UndecodedText(line, true)) + "]";
    return true;
}

std::string ShownLine(std::string_view line)
{
    return IsUndecodedLine(line) ? UndecodedText(line.substr(1), true) : std::string(line);
}

int FirstUndecodedLine(std::string_view text, std::string& reason)
{
    CRecordLineReader lines(text);
    std::string_view line;
    std::string readable;
    // n starts at 1 and rises with each Next, so it agrees with the readers' line numbers.
    for (int n = 1; lines.Next(line); n++)
        if (TakeUndecodedLine(line, readable, reason))
            return n;
    return 0;
}

std::vector<std::string> UndecodedReadings(std::string_view line)
{
    if (!IsUndecodedLine(line))
        return {};
    const bool bCp932 = line[0] == UNDECODED_CP932_MARK;
    const std::vector<CLinePiece> pieces = LinePieces(line.substr(1));
    enum { DROP_AFTER = 1, DROP_BEFORE = 2 };
    std::vector<std::string> readings;
    // nDrop runs from 0 to 3: 0 keeps every decoded character, 1 drops after runs, 2 drops before
    // them and 3 does both. A UTF-8 line thus gives readings 0 and 1, a CP932 line all four, and
    // readings[0] is always TakeUndecodedLine's readable.
    for (int nDrop = 0; nDrop <= (DROP_AFTER | DROP_BEFORE); nDrop++) {
        // Only CP932 reads a damaged byte together with the next one as a character of its own.
        if ((nDrop & DROP_BEFORE) && !bCp932)
            continue;
        std::string text;
        for (std::size_t i = 0; i < pieces.size(); i++) {
            const CLinePiece& piece = pieces[i];
            // Undecoded bytes enter no reading; only their neighbours differ between readings.
            if (piece.m_bUndecoded)
                continue;
            const bool bAfterRun = i > 0 && pieces[i - 1].m_bUndecoded;
            const bool bBeforeRun = i + 1 < pieces.size() && pieces[i + 1].m_bUndecoded;
            if ((nDrop & DROP_AFTER) && bAfterRun && IsLeftAfterBadByte(piece.m_Text))
                continue;
            // Only a multibyte character before a run is dropped; a single byte there stays.
            if ((nDrop & DROP_BEFORE) && bBeforeRun && piece.m_Text.size() > 1)
                continue;
            text.append(piece.m_Text);
        }
        readings.push_back(std::move(text));
    }
    return readings;
}

std::vector<std::string_view> RestsAfterStrayStart(std::string_view line)
{
    std::vector<std::string_view> rests;
    std::size_t pos = 0;
    // At most two leading characters are tried, and the loop stops at the first that is not stray.
    // rests therefore holds 0, 1 or 2 tails, the shorter one last; for example, two control bytes
    // before "手合割" give the line after one of them, then after both.
    for (int n = 0; n < 2 && pos < line.size(); n++) {
        const std::size_t nLength = std::max<std::size_t>(Utf8CharLength(line, pos), 1);
        if (!IsStrayCharacter(line.substr(pos, nLength)))
            break;
        pos += nLength;
        rests.push_back(line.substr(pos));
    }
    return rests;
}

std::string StrayStartReason(std::string_view line)
{
    return "開始局面を決める行の頭に余分な文字がある [" + QuotedText(line) + "]";
}

void CReadAroundLines::Add(const std::string& message)
{
    // A long list would fill the message box: three lines are named, the rest counted.
    if (m_nShown >= 3) {
        m_nMore++;
        return;
    }
    // Messages are joined with LF, with none before the first.
    if (m_nShown > 0)
        m_strText += "\n";
    m_strText += message;
    m_nShown++;
}

std::string CReadAroundLines::Text() const
{
    return m_nMore > 0 ? m_strText + "\nほかにも" + std::to_string(m_nMore) + "行に読めない文字がある" : m_strText;
}

int ClosingWinner(const CSST& sst)
{
    // The low bit of the owner picks the side, 0 being sente, and side ^ 1 is the opponent. For
    // example, sente resigning gives winner side 1, WINNER_GOTE.
    const int side = sst.m_nSrcOwner & 1;
    int nWinnerSide = -1;
    switch (sst.m_nStatus) {
    case SST_RESIGN:
    case SST_TSUMI:
    case SST_TIME_LOSS:
    case SST_FOUL_LOSS: nWinnerSide = side ^ 1; break;
    case SST_FOUL_WIN:
    case SST_NYUGYOKU_WIN: nWinnerSide = side; break;
    default: return WINNER_UNKNOWN;
    }
    return nWinnerSide == 0 ? WINNER_SENTE : WINNER_GOTE;
}

CSST FoulOfSideToMove(const CSST& sst, int nSideToMove)
{
    CSST out = sst;
    // Only a foul entry whose mover is not the side to move changes: its status flips and the side
    // to move becomes its mover. For example, SST_FOUL_LOSS by side 1 with side 0 to move becomes
    // SST_FOUL_WIN of side 0.
    if ((sst.m_nStatus == SST_FOUL_WIN || sst.m_nStatus == SST_FOUL_LOSS) && (sst.m_nSrcOwner & 1) != (nSideToMove & 1)) {
        out.m_nStatus = static_cast<std::uint8_t>(sst.m_nStatus == SST_FOUL_WIN ? SST_FOUL_LOSS : SST_FOUL_WIN);
        out.m_nSrcOwner = static_cast<std::uint8_t>(nSideToMove & 1);
    }
    return out;
}

void AppendEntry(CRecordData& record, CBoard& work, const CSST& sst, int nSeconds)
{
    const std::size_t n = record.m_Moves.size();
    record.m_Moves.push_back(sst);
    record.m_nTime.push_back(nSeconds);
    // Resizing to n + 2 makes comment[n + 1] the comment after the new entry. clear empties it
    // even when an earlier resize or comment line had already made it.
    record.m_strComment.resize(n + 2);
    record.m_strComment[n + 1].clear();
    // A fresh local undo log is used and dropped, so the work board can only move forward.
    CBoardUndo undo;
    undo.ClearLog();
    work.Move(sst, undo);
}

void AppendCommentLine(CRecordData& record, int& nCommentOf, std::string_view text)
{
    // k is the position reached after the last entry. The vector grows here when no entry has yet
    // made room, as for the game comment.
    const std::size_t k = record.m_Moves.size();
    if (record.m_strComment.size() <= k)
        record.m_strComment.resize(k + 1);
    // CR LF goes only between lines of the same position. For example, lines "a" and "b" after
    // entry 3 give comment[3] = "a\r\nb", while the first line of a new position starts without a
    // break.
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
        // Each piece runs to the next LF and loses a CR before it, so "a\r\nb" writes "a" and "b".
        // A comment ending in LF writes an empty last line.
        std::string_view piece(comment.data() + pos, (lf == std::string::npos ? comment.size() : lf) - pos);
        if (!piece.empty() && piece.back() == '\r')
            piece.remove_suffix(1);
        out.append(mark).append(piece).append("\r\n");
        if (lf == std::string::npos)
            break;
        pos = lf + 1;
    }
}

// Negative times are written as 0, and longer ones as RECORD_SECONDS_MAX.
int WrittenSeconds(int nSeconds) { return nSeconds < 0 ? 0 : std::min(nSeconds, RECORD_SECONDS_MAX); }

int OwnSeconds(const CRecordData& record, int i, int nPrevious[2])
{
    // Any owner other than 1 counts as side 0.
    const int side = record.m_Moves[i].m_nSrcOwner == 1 ? 1 : 0;
    // An entry with no time counts as a total of 0.
    const int nTotal = i < static_cast<int>(record.m_nTime.size()) ? WrittenSeconds(record.m_nTime[i]) : 0;
    // A total below the side's previous one gives 0 rather than a negative time; for example, a
    // previous 120 and a total of 150 give 30.
    const int nOwn = nTotal > nPrevious[side] ? nTotal - nPrevious[side] : 0;
    // The total is stored even when it dropped, so the side's next entry is measured from it.
    nPrevious[side] = nTotal;
    return nOwn;
}

std::string OneLine(std::string value)
{
    // Each byte is replaced in place, so CR LF becomes two blanks and the length never changes.
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    return value;
}
