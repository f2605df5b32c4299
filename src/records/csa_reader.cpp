// Reading CSA texts (V2.2 and V3.0): names, "$" information, the start position ("PI" with piece
// removals, or "P1".."P9" rows with "P+"/"P-" hands), the side to move, moves with their times, comments
// and the closing "%" word. Several statements may share a line, separated by commas. Everything is read
// into the caller's scratch record. A bad move or special word after the first move ends the record
// before it (the record's warning names its line); any other problem refuses the whole text.
#include <algorithm>
#include <cctype>

#include "board/board_text.h"
#include "platform/codepage.h"
#include "platform/textwidth.h"
#include "records/csa.h"
#include "records/record_lines.h"
#include "records/record_text.h"
#include "shared/info_window.h"

namespace {

bool StartsWith(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }

std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

struct CCsaWord {
    const char* m_szWord;
    int m_nStatus;
    int m_nOwner;  // -1: the side to move
};

// The special words of the move lines. The winner follows from the entry (ClosingWinner). 不詰, 待った
// and an error end the record without a winner, as 中断; the largest number of moves is a draw. A foul
// of the side not to move is held as the side to move's win by foul (FoulOfSideToMove).
constexpr CCsaWord s_Words[] = {
    {"%TORYO", SST_RESIGN, -1},
    {"%CHUDAN", SST_SUSPEND, -1},
    {"%SENNICHITE", SST_SENNICHITE, -1},
    {"%TIME_UP", SST_TIME_LOSS, -1},
    {"%ILLEGAL_MOVE", SST_FOUL_LOSS, -1},
    {"%+ILLEGAL_ACTION", SST_FOUL_LOSS, 0},
    {"%-ILLEGAL_ACTION", SST_FOUL_LOSS, 1},
    {"%JISHOGI", SST_JISHOGI, -1},
    {"%KACHI", SST_NYUGYOKU_WIN, -1},
    {"%HIKIWAKE", SST_DRAW, -1},
    {"%MAX_MOVES", SST_DRAW, -1},
    {"%TSUMI", SST_TSUMI, -1},
    {"%FUZUMI", SST_SUSPEND, -1},
    {"%ERROR", SST_SUSPEND, -1},
    {"%MATTA", SST_SUSPEND, -1},
    {"%PASS", SST_PASS, -1},
};

// The nine rows of the even game as "P1".."P9" lines, each 29 characters.
const std::string& HirateRows()
{
    static const std::string s_strRows = [] {
        CBoard board{};
        board.InitHirate();
        const std::string text = board.GetCSAString(0);
        std::string rows;
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t lf = text.find('\n', pos);
            const std::string_view line(text.data() + pos, (lf == std::string::npos ? text.size() : lf) - pos);
            if (line.size() > 1 && line[0] == 'P' && line[1] >= '1' && line[1] <= '9')
                rows.append(line).append("\r\n");
            pos = lf == std::string::npos ? text.size() : lf + 1;
        }
        return rows;
    }();
    return s_strRows;
}

// A line that sets up the start position: "P1".."P9", "P+", "P-", "PI", or the side to move alone.
bool IsStartLine(std::string_view line)
{
    if (line == "+" || line == "-")
        return true;
    return line.size() >= 2 && line[0] == 'P' &&
           std::string_view("123456789+-I").find(line[1]) != std::string_view::npos;
}

// A move or a closing word as it begins a line: "+7776FU", "%TORYO".
bool IsMoveLine(std::string_view line)
{
    const auto isDigit = [&](std::size_t i) { return line[i] >= '0' && line[i] <= '9'; };
    const auto isUpper = [&](std::size_t i) { return line[i] >= 'A' && line[i] <= 'Z'; };
    if (line.size() >= 2 && line[0] == '%')
        return isUpper(1);
    return line.size() >= 7 && (line[0] == '+' || line[0] == '-') && isDigit(1) && isDigit(2) && isDigit(3) &&
           isDigit(4) && isUpper(5) && isUpper(6);
}

// The state of one reading.
class CCsaReader {
public:
    CCsaReader(std::string_view text, CRecordData& record) : m_Text(text), m_Lines(text), m_Rec(record) {}
    int Read();

private:
    bool Fail(const std::string& reason);
    bool StopBefore(const std::string& reason);
    bool ReadUndecodedLine(std::string_view marked, const std::string& reason);
    bool ReadLine(std::string_view line);
    bool ReadInfo(std::string_view line);
    bool ReadPI(std::string_view line);
    bool ReadStatements(std::string_view line);
    bool ReadStatement(std::string_view statement);
    bool FinishPosition();
    bool ReadMove(std::string_view statement);
    bool ReadSpecial(std::string_view statement, CSST& sst);
    bool ReadTime(std::string_view statement);
    void AddComment(std::string_view text);

    std::string_view m_Text;
    CRecordLineReader m_Lines;
    CRecordData& m_Rec;
    CBoard m_Work{};
    std::string m_strPosition;  // the position lines met so far, read at the side line or the first move
    bool m_bPositionSeen = false;
    bool m_bStarted = false;    // the start position is set; moves may follow
    bool m_bEnded = false;      // a "/" line ended the first record
    int m_nTotal[2] = {0, 0};   // each side's seconds so far
    std::string m_strCloseWord;  // the "%" word that ended the game
    bool m_bRepeatedClose = false;  // the last statement repeated it; its time is not counted again
    int m_nCommentOf = -1;      // the position whose comment the last comment line went to
    CReadAroundLines m_ReadAround;  // the lines before the moves read as far as they decoded
};

bool CCsaReader::Fail(const std::string& reason)
{
    m_Rec.m_strError = m_Lines.Error(reason);
    return false;
}

// A bad statement after the first move: the record ends before it with the moves read so far, and the
// line's number and reason become the record's warning. Before the first move the text is refused.
bool CCsaReader::StopBefore(const std::string& reason)
{
    if (m_Rec.m_Moves.empty())
        return Fail(reason);
    m_Rec.m_strWarning = m_Lines.Error(reason);
    m_Rec.m_bCut = true;
    OutputLog("ここまでを読み込みます: " + m_Rec.m_strWarning + "\r\n", 0x000080);
    m_bEnded = true;
    return true;
}

// A line that did not decode. After the first move it is a bad line. Before it, a line that sets up the
// position (P lines, the side to move) or holds a move leaves nothing to read, and the text is refused
// at that line, also where the damage left a character of its own before the line's key; any other
// (names, information, comments) is read with the characters that decoded, a comment from its mark on,
// and the warning names it.
bool CCsaReader::ReadUndecodedLine(std::string_view marked, const std::string& reason)
{
    if (!m_Rec.m_Moves.empty())
        return StopBefore(reason);
    const std::vector<std::string> readings = UndecodedReadings(marked);
    const auto comment = std::find_if(readings.begin(), readings.end(),
                                      [](const std::string& reading) { return StartsWith(TrimLeft(reading), "'"); });
    if (comment == readings.end()) {
        const std::string_view trimmed = TrimRight(TrimLeft(readings.front()));
        if (StartsWith(trimmed, "P") || trimmed == "+" || trimmed == "-")
            return Fail("開始局面を決める行に" + reason);
        if (trimmed.empty() || std::string_view("+-%T").find(trimmed[0]) != std::string_view::npos)
            return Fail(reason);
        for (const std::string& reading : readings) {
            const std::string_view text = TrimRight(TrimLeft(reading));
            if (IsStartLine(text))
                return Fail("開始局面を決める行に" + reason);
            if (IsMoveLine(text))
                return Fail(reason);
        }
    }
    m_ReadAround.Add(m_Lines.Error(reason));
    return ReadLine(comment != readings.end() ? *comment : readings.front());
}

int CCsaReader::Read()
{
    m_Rec.Reset();
    m_Rec.m_strComment.assign(1, std::string());
    m_Work = m_Rec.m_StartBoard;
    if (IsBlankText(m_Text))
        return Fail(EMPTY_RECORD_TEXT), 0;
    std::string_view line;
    while (!m_bEnded && m_Lines.Next(line)) {
        std::string strReadable, strUndecoded;
        const std::string_view marked = line;
        const bool bUndecoded = TakeUndecodedLine(line, strReadable, strUndecoded);
        if (bUndecoded)
            line = strReadable;
        const std::string fault = LineFault(line, CSA_LINE_MAX);
        if (!fault.empty())
            return Fail(fault), 0;
        if (!(bUndecoded ? ReadUndecodedLine(marked, strUndecoded) : ReadLine(line)))
            return 0;
    }
    if (!m_bPositionSeen && m_Rec.m_Moves.empty())
        return Fail("開始局面(PI、P1〜P9)も指し手もない"), 0;
    if (!FinishPosition())
        return 0;
    m_Rec.m_strComment.resize(m_Rec.m_Moves.size() + 1);
    if (!m_Rec.m_Moves.empty() && m_Rec.m_Moves.back().m_nStatus >= SST_RESIGN)
        m_Rec.m_nWinner = ClosingWinner(m_Rec.m_Moves.back());
    if (!m_ReadAround.Empty()) {
        m_Rec.m_strReadAround = m_ReadAround.Text();
        if (!m_Rec.m_bCut)
            m_Rec.m_strWarning = m_Rec.m_strReadAround;
    }
    return 1;
}

bool CCsaReader::ReadLine(std::string_view line)
{
    if (line.empty() || StartsWith(line, "#"))
        return true;
    if (line[0] == '/') {
        m_bEnded = true;
        return true;
    }
    if (line[0] == '\'') {
        AddComment(line.substr(1));
        return true;
    }
    if (line[0] == 'V')
        return true;
    if (StartsWith(line, "N+") || StartsWith(line, "N-")) {
        m_Rec.m_strName[line[1] == '+' ? 0 : 1] = TrimRight(line.substr(2));
        return true;
    }
    if (line[0] == '$')
        return ReadInfo(line);
    if (line[0] == 'P') {
        if (m_bStarted)
            return Fail("指し手の後に局面の行がある [" + std::string(line) + "]");
        m_bPositionSeen = true;
        if (StartsWith(line, "PI"))
            return ReadPI(line);
        m_strPosition.append(line).append("\r\n");
        return true;
    }
    return ReadStatements(line);
}

bool CCsaReader::ReadInfo(std::string_view line)
{
    struct CInfoKey {
        const char* m_szKey;
        std::string* m_pValue;
    };
    const CInfoKey keys[] = {
        {"$EVENT:", &m_Rec.m_strEvent},
        {"$START_TIME:", &m_Rec.m_strStartTime},
        {"$END_TIME:", &m_Rec.m_strEndTime},
        {"$OPENING:", &m_Rec.m_strOpening},
    };
    for (const CInfoKey& key : keys) {
        if (StartsWith(line, key.m_szKey)) {
            *key.m_pValue = TrimRight(line.substr(std::string_view(key.m_szKey).size()));
            return true;
        }
    }
    // "$SITE:", "$TIME_LIMIT:" and the rest carry nothing the record keeps.
    return true;
}

// "PI" is the even game; each four characters after it, a square and a piece ("82HI"), remove that piece.
bool CCsaReader::ReadPI(std::string_view line)
{
    std::string rows = HirateRows();
    std::string_view rest = TrimRight(line.substr(2));
    while (!rest.empty()) {
        if (rest.size() < 4)
            return Fail("PIの駒落ちの指定が読めない [" + std::string(line) + "]");
        const int file = rest[0] - '0';
        const int rank = rest[1] - '0';
        if (file < 1 || file > 9 || rank < 1 || rank > 9)
            return Fail("PIの駒落ちの升が読めない [" + std::string(WholeCharacters(rest, 0, 4)) + "]");
        // Row lines are "Pn" and nine three-character cells, file 9 first, each with its CR LF.
        const std::size_t cell = static_cast<std::size_t>(rank - 1) * 31 + 2 + static_cast<std::size_t>(9 - file) * 3;
        if (rows.compare(cell + 1, 2, rest.data() + 2, 2) != 0)
            return Fail("PIで落とす駒がその升にない [" + std::string(WholeCharacters(rest, 0, 4)) + "]");
        rows.replace(cell, 3, " * ");
        rest.remove_prefix(4);
    }
    m_strPosition += rows;
    return true;
}

bool CCsaReader::ReadStatements(std::string_view line)
{
    std::string_view rest = line;
    for (;;) {
        if (!rest.empty() && rest[0] == '\'') {
            AddComment(rest.substr(1));
            return true;
        }
        const std::size_t comma = rest.find(',');
        if (!ReadStatement(TrimRight(rest.substr(0, comma))))
            return false;
        if (comma == std::string_view::npos || m_bEnded)
            return true;
        rest = TrimLeft(rest.substr(comma + 1));
        if (rest.empty())
            return true;
    }
}

bool CCsaReader::ReadStatement(std::string_view statement)
{
    if (statement == "+" || statement == "-") {
        if (m_bStarted)
            return Fail("指し手の後に手番の行がある [" + std::string(statement) + "]");
        m_strPosition.append(statement).append("\r\n");
        return FinishPosition();
    }
    if (!statement.empty() && (statement[0] == '+' || statement[0] == '-' || statement[0] == '%'))
        return ReadMove(statement);
    if (!statement.empty() && (statement[0] == 'T' || statement[0] == 't'))
        return ReadTime(statement);
    // No statement begins with anything else. Before the first move, one that sets up the start after a
    // character or two of its own (bytes of another text that decoded as characters) would be passed
    // over and the moves read from another start: the text is refused at its line.
    if (m_Rec.m_Moves.empty()) {
        for (std::string_view rest : RestsAfterStrayStart(statement))
            if (IsStartLine(rest))
                return Fail(StrayStartReason(statement));
    }
    OutputLog("未定義の行 [" + std::string(statement) + "]\r\n");
    return true;
}

// The position lines read so far become the start position: a stored handicap keeps its index, the even
// game index 0; other positions -1, or -2 when pieces are missing (a mate problem without the
// attacker's king, 39 pieces, counts as whole).
bool CCsaReader::FinishPosition()
{
    if (m_bStarted)
        return true;
    m_bStarted = true;
    if (!m_bPositionSeen)
        return true;
    CBoard board{};
    std::string strError;
    if (!board.InitCSA(m_strPosition, &strError)) {
        while (!strError.empty() && (strError.back() == '\n' || strError.back() == '\r'))
            strError.pop_back();
        return Fail("初期盤面エラー: " + strError);
    }
    const int nTeai = board.GetTeaiIndex();
    if (nTeai == TEAI_HIRATE) {
        board.InitHirate();
        m_Rec.m_nStartIdx = TEAI_HIRATE;
    } else if (nTeai > 0) {
        m_Rec.m_nStartIdx = nTeai;
    } else {
        const bool bWhole = board.m_nKomaNum >= KOMA_MAX ||
                            (board.m_nKomaNum == KOMA_MAX - 1 && board.m_nKindNum[KIND_OU] == 1);
        m_Rec.m_nStartIdx = bWhole ? TEAI_CURRENT : TEAI_OTHER;
    }
    m_Rec.m_StartBoard = board;
    m_Work = board;
    return true;
}

bool CCsaReader::ReadMove(std::string_view statement)
{
    if (!FinishPosition())
        return false;
    const int n = static_cast<int>(m_Rec.m_Moves.size());
    if (n >= KIFU_MOVE_MAX)
        return Fail("手数が多すぎる (最大" + std::to_string(KIFU_MOVE_MAX) + "手)");
    m_bRepeatedClose = false;
    if (n > 0 && m_Rec.m_Moves.back().m_nStatus >= SST_RESIGN) {
        // A game server may write its closing word twice ("%KACHI" "%KACHI"): the game ended once.
        if (statement == m_strCloseWord) {
            m_bRepeatedClose = true;
            return true;
        }
        return Fail("終局の後に指し手がある [" + std::string(statement) + "]");
    }
    CSST sst;
    if (statement[0] == '%') {
        if (!ReadSpecial(statement, sst))
            return false;
    } else {
        if (statement.size() != 7)
            return StopBefore("指し手エラー [" + QuotedText(statement) + "]");
        if ((statement[0] == '+' ? 0 : 1) != m_Work.m_nSide)
            return StopBefore("手番が違う指し手 [" + std::string(statement) + "]");
        if (!sst.SetFromCSA(std::string(statement), m_Work, nullptr) || !sst.IsValid(m_Work))
            return StopBefore("指し手エラー [" + std::string(statement) + "]");
    }
    if (m_bEnded)
        return true;
    AppendEntry(m_Rec, m_Work, sst, m_nTotal[sst.m_nSrcOwner & 1]);
    return true;
}

bool CCsaReader::ReadSpecial(std::string_view statement, CSST& sst)
{
    for (const CCsaWord& word : s_Words) {
        if (statement != word.m_szWord)
            continue;
        sst = CSST{};
        sst.m_nSrcOwner = static_cast<std::uint8_t>(word.m_nOwner < 0 ? m_Work.m_nSide : word.m_nOwner);
        sst.m_nSrcPos = 255;
        sst.m_nGetIndex = 255;
        sst.m_nStatus = static_cast<std::uint8_t>(word.m_nStatus);
        sst = FoulOfSideToMove(sst, m_Work.m_nSide);
        m_strCloseWord = statement;
        return true;
    }
    return StopBefore("不明な特殊指し手 [" + QuotedText(statement) + "]");
}

// "T" and the seconds the last mover used; V3.0 may add a fraction ("T12.345"), which is dropped. A
// time or a side's total past RECORD_SECONDS_MAX refuses the text.
bool CCsaReader::ReadTime(std::string_view statement)
{
    if (m_bRepeatedClose) {
        m_bRepeatedClose = false;
        return true;
    }
    if (m_Rec.m_Moves.empty())
        return Fail("最初の指し手の前に消費時間がある [" + std::string(statement) + "]");
    std::string_view digits = statement.substr(1);
    const std::size_t dot = digits.find('.');
    if (dot != std::string_view::npos && dot + 1 < digits.size() &&
        digits.find_first_not_of("0123456789", dot + 1) == std::string_view::npos)
        digits = digits.substr(0, dot);
    if (digits.empty() || digits.size() > 8)
        return Fail("消費時間が読めない [" + std::string(statement) + "]");
    long long nSeconds = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return Fail("消費時間が読めない [" + QuotedText(statement) + "]");
        nSeconds = nSeconds * 10 + (c - '0');
    }
    const int side = m_Rec.m_Moves.back().m_nSrcOwner & 1;
    if (m_nTotal[side] + nSeconds > RECORD_SECONDS_MAX)
        return Fail(std::string("消費時間が大きすぎる (累計の最大") + RECORD_SECONDS_MAX_TEXT + ") [" +
                    QuotedText(statement) + "]");
    m_nTotal[side] += static_cast<int>(nSeconds);
    m_Rec.m_nTime.back() = m_nTotal[side];
    return true;
}

// A comment goes to the position reached; before the first move only once the start position has
// begun (server headers carry "'" lines of their own). "'*" is the commented form other programs show.
void CCsaReader::AddComment(std::string_view text)
{
    if (StartsWith(text, "CSA encoding="))
        return;
    const std::size_t k = m_Rec.m_Moves.size();
    if (k == 0 && !m_bPositionSeen)
        return;
    if (StartsWith(text, "*"))
        text.remove_prefix(1);
    AppendCommentLine(m_Rec, m_nCommentOf, text);
}

// The encoding a V3.0 file names on its first line, upper-cased; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes)
{
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    if (StartsWith(bytes, BOM))
        bytes.remove_prefix(BOM.size());
    constexpr std::string_view KEY = "'CSA encoding=";
    if (!StartsWith(bytes, KEY))
        return std::string();
    bytes.remove_prefix(KEY.size());
    const std::string_view name = TrimRight(bytes.substr(0, std::min(bytes.find_first_of("\r\n"), std::size_t{64})));
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

}  // namespace

int ReadCSA(std::string_view text, CRecordData& record)
{
    CCsaReader reader(text, record);
    return reader.Read();
}

int DetectCSA(std::string_view text)
{
    if (FindLineStart(text, "+", CSA_LINE_MAX) <= 0)
        return 0;
    CRecordData scratch;
    return ReadCSA(text, scratch);
}

bool DecodeCsaBytes(std::string_view bytes, std::string& text, std::string& error)
{
    const std::string encoding = DeclaredEncoding(bytes);
    if (encoding.empty())
        return DecodeRecordBytes(bytes, text, error);
    // The named encoding holds; a line that does not decode in it is a bad line of the record.
    if (encoding == "UTF-8" || encoding == "SHIFT_JIS") {
        DecodeRecordLines(bytes, encoding == "UTF-8", text);
        return true;
    }
    error = "1行目: 読めない文字コード (CSA encoding=" + encoding + ")";
    return false;
}
