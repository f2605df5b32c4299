// The reading steps the KIF and KI2 readers share: lines, header keys, handicap, start diagram, moves,
// comments and summaries. A bad line after the first move ends the record before it; any other problem
// refuses the whole text with the number of its line.
#include "records/record_reader.h"

#include <algorithm>

#include "board/board_text.h"
#include "platform/textwidth.h"
#include "records/kif.h"
#include "records/record_lines.h"
#include "shared/info_window.h"

namespace {

std::string_view TrimBlanks(std::string_view text)
{
    for (;;) {
        if (text.starts_with(" ") || text.starts_with("\t"))
            text.remove_prefix(1);
        else if (text.starts_with("　"))
            text.remove_prefix(std::string_view("　").size());
        else if (text.ends_with(" ") || text.ends_with("\t"))
            text.remove_suffix(1);
        else if (text.ends_with("　"))
            text.remove_suffix(std::string_view("　").size());
        else
            return text;
    }
}

// Handicap names under 手合割, in the order tried; a value matches when it begins with the name.
struct CTeaiName {
    const char* m_szName;
    int m_nIndex;
};
constexpr CTeaiName s_TeaiNames[] = {
    {"平手", TEAI_HIRATE},     {"香落ち", TEAI_KYO},       {"右香落ち", TEAI_MIGI_KYO}, {"角落ち", TEAI_KAKU},
    {"飛車落ち", TEAI_HISHA},  {"飛香落ち", TEAI_HIKYO},   {"二枚落ち", TEAI_NIMAI},    {"四枚落ち", TEAI_YONMAI},
    {"六枚落ち", TEAI_ROKUMAI}, {"八枚落ち", TEAI_HACHIMAI}, {"十枚落ち", TEAI_JUMAI},   {"九枚落ち", TEAI_KYUMAI},
    {"その他", TEAI_HIRATE},
};

// Keys whose value goes to a text of the record, and keys that are ignored. 1 when the line is one.
int ReadTextKey(std::string_view line, CRecordData& rec)
{
    static constexpr const char* s_szIgnored[] = {"表題：", "対局日：", "持ち時間：", "場所：", "備考：", "消費時間："};
    for (const char* szKey : s_szIgnored)
        if (line.starts_with(szKey))
            return 1;
    struct CTextKey {
        const char* m_szKey;
        std::string* m_pValue;
    };
    const CTextKey textKeys[] = {
        {"棋戦：", &rec.m_strEvent},      {"戦型：", &rec.m_strOpening},   {"開始日時：", &rec.m_strStartTime},
        {"終了日時：", &rec.m_strEndTime}, {"先手：", &rec.m_strName[0]},   {"下手：", &rec.m_strName[0]},
        {"後手：", &rec.m_strName[1]},     {"上手：", &rec.m_strName[1]},
    };
    for (const CTextKey& key : textKeys) {
        if (line.starts_with(key.m_szKey)) {
            *key.m_pValue = TrimBlanks(line.substr(std::string_view(key.m_szKey).size()));
            return 1;
        }
    }
    return 0;
}

// A line that sets up the start position: 手合割, the diagram's hands (also as 持ち駒), rows, frame,
// heading and side to move, and its move count. The key begins the line.
bool IsStartLine(std::string_view line)
{
    static constexpr std::string_view s_Sides[] = {"先手", "後手", "上手", "下手"};
    for (std::string_view side : s_Sides) {
        if (line.starts_with(side)) {
            const std::string_view rest = line.substr(side.size());
            if (rest.starts_with("の持駒") || rest.starts_with("の持ち駒"))
                return true;
        }
    }
    return line.starts_with("手合割") || line.starts_with("手数＝") || IsBodLine(line);
}

}  // namespace

int CRecordReader::ReadAll(const char* szNoMoves)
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
        const std::string fault = LineFault(line, KIF_LINE_MAX);
        if (!fault.empty())
            return Fail(fault), 0;
        if (!(bUndecoded ? ReadUndecodedLine(marked, strUndecoded) : ReadLine(line)))
            return 0;
    }
    if (!m_bMoves) {
        if (szNoMoves || !m_bKeySeen)
            return Fail(szNoMoves ? szNoMoves : "棋譜の行がない"), 0;
        if (!EndHeader())
            return 0;
    }
    m_Rec.m_strComment.resize(m_Rec.m_Moves.size() + 1);
    if (!m_ReadAround.Empty()) {
        m_Rec.m_strReadAround = m_ReadAround.Text();
        if (!m_Rec.m_bCut)
            m_Rec.m_strWarning = m_Rec.m_strReadAround;
    }
    return 1;
}

bool CRecordReader::Fail(const std::string& reason)
{
    m_Rec.m_strError = m_Lines.Error(reason);
    return false;
}

bool CRecordReader::StopBefore(const std::string& reason)
{
    // Before the first move there is nothing to keep: the text is refused at that line.
    if (m_Rec.m_Moves.empty())
        return Fail(reason);
    m_Rec.m_strWarning = m_Lines.Error(reason);
    m_Rec.m_bCut = true;
    OutputLog("ここまでを読み込みます: " + m_Rec.m_strWarning + "\r\n", 0x000080);
    m_bEnded = true;
    return true;
}

// A line that did not decode. After the first move it is a bad line, as a bad move line is; where the
// first move would be read it refuses the text. A line that sets up the start position (手合割, the
// diagram) refuses it too, naming the line: read around, it would give another start, and the moves
// after it would fail far from the cause. It is told by its key at its start, also where the damage
// left a character of its own before the key. Any other header or comment line (a name or comment
// that holds such a word further on) is read with the characters that decoded, a comment from its mark
// on, and the warning names it.
bool CRecordReader::ReadUndecodedLine(std::string_view marked, const std::string& reason)
{
    const std::vector<std::string> readings = UndecodedReadings(marked);
    const auto comment = std::find_if(readings.begin(), readings.end(), [](const std::string& reading) {
        return reading.starts_with("*") || reading.starts_with("#");
    });
    const std::string_view line = comment != readings.end() ? *comment : readings.front();
    if (!m_Rec.m_Moves.empty() || IsMovePlace(line))
        return StopBefore(reason);
    if (comment == readings.end()) {
        for (const std::string& reading : readings)
            if (IsStartLine(reading) || IsBlankInDiagram(reading))
                return Fail("開始局面を決める行に" + reason);
    }
    m_ReadAround.Add(m_Lines.Error(reason));
    OutputLog("読めない文字を飛ばして読みます: " + m_Lines.Error(reason) + "\r\n", 0x000080);
    return ReadLine(line);
}

void CRecordReader::ReadSummary(std::string_view line)
{
    m_Rec.m_nWinner = SummaryWinner(line, m_Rec, m_Work.m_nSide);
    // A foul at the end is the side to move's win or loss by foul as the summary tells; files written
    // with a foul of the side not to move ("反則負け" of the side to move with that side named as the
    // winner) read so as well.
    if (m_Rec.m_Moves.empty() || m_Rec.m_nWinner == WINNER_UNKNOWN)
        return;
    CSST& last = m_Rec.m_Moves.back();
    if (last.m_nStatus != SST_FOUL_WIN && last.m_nStatus != SST_FOUL_LOSS)
        return;
    const bool bOwnerWins = (m_Rec.m_nWinner == WINNER_SENTE) == ((last.m_nSrcOwner & 1) == 0);
    last.m_nStatus = static_cast<std::uint8_t>(bOwnerWins ? SST_FOUL_WIN : SST_FOUL_LOSS);
}

bool CRecordReader::ReadKeyLine(std::string_view line, bool bDiagram)
{
    if (ReadTextKey(line, m_Rec)) {
        m_bKeySeen = true;
        return true;
    }
    if (line.starts_with("手合割：")) {
        // After moves it would set up another start under the moves read: the next record begins.
        if (m_bMoves && !m_Rec.m_Moves.empty())
            return StopBefore("指し手の後に手合割の行がある [" + QuotedText(line) + "]");
        m_bKeySeen = true;
        return ReadTeai(line, TrimBlanks(line.substr(std::string_view("手合割：").size())));
    }
    if (m_bMoves && line.starts_with("変化：")) {
        OutputLog("分岐棋譜には対応していません(変化の手前まで読み込みます)\r\n");
        m_bEnded = true;
        return true;
    }
    if (bDiagram && !m_bMoves) {
        m_bKeySeen = true;
        m_strDiagram.append(line).append("\r\n");
        if (DisplayWidth(m_strDiagram) > KIF_DIAGRAM_MAX)
            return Fail("初期盤面の図が長すぎる");
        return true;
    }
    if (!m_bMoves && IsStrayStartLine(line))
        return Fail(StrayStartReason(line));
    OutputLog("未定義キーワード [" + std::string(line) + "]\r\n");
    return true;
}

bool CRecordReader::IsBlankInDiagram(std::string_view line) const
{
    // Inside a diagram a line with nothing readable left may have been any line of it.
    return !m_strDiagram.empty() && IsBlankText(line);
}

bool CRecordReader::IsStrayStartLine(std::string_view line) const
{
    for (std::string_view rest : RestsAfterStrayStart(line))
        if (IsStartLine(rest) || IsBlankInDiagram(rest))
            return true;
    return false;
}

bool CRecordReader::FailHeaderLine(std::string_view line)
{
    if (IsStrayStartLine(line))
        return Fail(StrayStartReason(line));
    return Fail("棋譜の先頭部分に読めない行がある [" + QuotedText(line) + "]");
}

bool CRecordReader::ReadTeai(std::string_view line, std::string_view value)
{
    m_nKeyTeai = TEAI_HIRATE;
    bool bFound = false;
    for (const CTeaiName& name : s_TeaiNames) {
        if (value.starts_with(name.m_szName)) {
            m_nKeyTeai = name.m_nIndex;
            bFound = true;
            break;
        }
    }
    // A name this program does not know gives no start: unless a diagram gives it, the text is refused at
    // this line when the header ends (read as the even game, the moves would fail far from the cause).
    // An empty name names nothing and stays the even game.
    m_nUnknownTeaiLine = 0;
    if (!bFound) {
        OutputLog("未定義の手合割:", 0x000080);
        OutputLog(std::string(value) + "\r\n", 0x000080);
        if (!value.empty()) {
            m_nUnknownTeaiLine = m_Lines.Number();
            m_strUnknownTeai = "未定義の手合割 [" + QuotedText(line) + "]";
        }
    }
    m_Rec.m_nStartIdx = m_nKeyTeai;
    if (m_nKeyTeai == TEAI_HIRATE) {
        m_Rec.m_StartBoard.InitHirate();
    } else {
        std::string strError;
        if (!m_Rec.m_StartBoard.Init(GetTeaiBOD(m_nKeyTeai), &strError))
            return Fail("初期盤面エラー: " + strError);
    }
    m_Work = m_Rec.m_StartBoard;
    return true;
}

bool CRecordReader::EndHeader()
{
    m_bMoves = true;
    if (m_strDiagram.empty() && m_nUnknownTeaiLine > 0) {
        m_Rec.m_strError = CRecordLineReader::ErrorAt(m_nUnknownTeaiLine, m_strUnknownTeai);
        return false;
    }
    if (!m_strDiagram.empty()) {
        CBoard board{};
        std::string strError;
        if (!board.Init(m_strDiagram, &strError)) {
            while (!strError.empty() && (strError.back() == '\n' || strError.back() == '\r'))
                strError.pop_back();
            return Fail("初期盤面エラー: " + strError);
        }
        m_Rec.m_StartBoard = board;
        // A diagram of the handicap that 手合割 names keeps that handicap.
        if (m_nKeyTeai > TEAI_HIRATE && board.GetTeaiIndex() == m_nKeyTeai) {
            m_Rec.m_nStartIdx = m_nKeyTeai;
        } else {
            const bool bFull = board.m_nKomaNum >= KOMA_MAX ||
                               (board.m_nKomaNum == KOMA_MAX - 1 && board.m_nKindNum[KIND_OU] == 1) ||
                               board.IsSymmetric();
            m_Rec.m_nStartIdx = bFull ? TEAI_CURRENT : TEAI_OTHER;
        }
    }
    m_Work = m_Rec.m_StartBoard;
    return true;
}

bool CRecordReader::CheckRoom(std::string_view text)
{
    const std::size_t n = m_Rec.m_Moves.size();
    if (n >= static_cast<std::size_t>(KIFU_MOVE_MAX))
        return Fail("手数が多すぎる (最大" + std::to_string(KIFU_MOVE_MAX) + "手)");
    if (n > 0 && m_Rec.m_Moves.back().m_nStatus >= SST_RESIGN)
        return Fail("終局の後に指し手がある [" + std::string(text) + "]");
    return true;
}

void CRecordReader::AppendMove(const CSST& sst, int nSeconds) { AppendEntry(m_Rec, m_Work, sst, nSeconds); }

void CRecordReader::AddComment(std::string_view text)
{
    // Every "*" line after the first begins a new comment line, an empty first line included.
    AppendCommentLine(m_Rec, m_nCommentOf, text);
}
