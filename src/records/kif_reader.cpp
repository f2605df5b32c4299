// Reading KIF texts: header keys, an optional start diagram, move lines with comments, and the summary.
// Everything is read into the caller's scratch record; the first problem refuses the whole text.
#include "platform/textwidth.h"
#include "board/board_text.h"
#include "records/kif.h"
#include "records/record_lines.h"
#include "shared/info_window.h"

namespace {

constexpr std::string_view KIFU_FOR_WINDOWS_HEADER = "# ---- Kifu for Windows95 V3.53 棋譜ファイル ----";

bool StartsWith(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }
bool EndsWith(std::string_view text, std::string_view word)
{
    return text.size() >= word.size() && text.substr(text.size() - word.size()) == word;
}

std::string_view TrimBlanks(std::string_view text)
{
    for (;;) {
        if (StartsWith(text, " ") || StartsWith(text, "\t"))
            text.remove_prefix(1);
        else if (StartsWith(text, "　"))
            text.remove_prefix(std::string_view("　").size());
        else if (EndsWith(text, " ") || EndsWith(text, "\t"))
            text.remove_suffix(1);
        else if (EndsWith(text, "　"))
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

// The state of one reading.
class CKifReader {
public:
    CKifReader(std::string_view text, CRecordData& record) : m_Text(text), m_Lines(text), m_Rec(record) {}
    int Read();

private:
    bool Fail(const std::string& reason);
    bool ReadLine(std::string_view line);
    bool ReadKeyLine(std::string_view line, bool& bHandled, bool& bEnd);
    bool ReadTeai(std::string_view value);
    bool EndHeader();
    bool ReadSummary(std::string_view line);
    bool ReadMoveLine(std::string_view line);
    void AddComment(std::string_view text);

    std::string_view m_Text;
    CRecordLineReader m_Lines;
    CRecordData& m_Rec;
    CBoard m_Work{};
    std::string m_strDiagram;
    int m_nKeyTeai = 0;  // the index 手合割 named
    bool m_bHeaderBlank = false;
    bool m_bMoves = false;
    bool m_bEnded = false;  // a 変化 line was met
    int m_nCommentOf = -1;  // the position whose comment the last "*" line went to
};

bool CKifReader::Fail(const std::string& reason)
{
    m_Rec.m_strError = m_Lines.Error(reason);
    return false;
}

int CKifReader::Read()
{
    m_Rec.Reset();
    m_Rec.m_strComment.assign(1, std::string());
    m_Work = m_Rec.m_StartBoard;
    m_bHeaderBlank = StartsWith(m_Text, KIFU_FOR_WINDOWS_HEADER);
    std::string_view line;
    while (!m_bEnded && m_Lines.Next(line)) {
        if (DisplayWidth(line) > KIF_LINE_MAX)
            return Fail("長すぎる行が存在する"), 0;
        if (!ReadLine(line))
            return 0;
    }
    // A KIF record has its move-list header even when it holds no move; an empty text is no record.
    if (!m_bMoves)
        return Fail("指し手の見出し(手数----指手----)がない"), 0;
    m_Rec.m_strComment.resize(m_Rec.m_Moves.size() + 1);
    return 1;
}

bool CKifReader::ReadLine(std::string_view line)
{
    if (StartsWith(line, "#") || StartsWith(line, "盤面回転") || StartsWith(line, "&"))
        return true;
    if (line.empty())
        return m_bHeaderBlank && !m_bMoves ? EndHeader() : true;
    if (StartsWith(line, "*")) {
        AddComment(line.substr(1));
        return true;
    }
    std::string strConverted;
    if (!m_bMoves) {
        // An ASCII colon after a key counts as the key's colon; the value keeps its own colons, so that
        // a date such as "10:20:30" reads back as it was written.
        strConverted = line;
        const std::size_t colon = strConverted.find(':');
        if (colon != std::string::npos && strConverted.find("：") == std::string::npos)
            strConverted.replace(colon, 1, "：");
        if (DisplayWidth(strConverted) > KIF_LINE_MAX)
            return Fail("長すぎる行が存在する");
        line = strConverted;
    }
    bool bHandled = false;
    if (!ReadKeyLine(line, bHandled, m_bEnded))
        return false;
    if (bHandled)
        return true;
    if (!m_bMoves) {
        if (StartsWith(line, "手数--"))
            return EndHeader();
        return Fail("棋譜の先頭部分に読めない行がある [" + std::string(line) + "]");
    }
    if (StartsWith(line, "まで") || EndsWith(line, "の勝ち") || line.find("手勝ち") != std::string_view::npos ||
        line.find("時間切勝") != std::string_view::npos || EndsWith(line, "入玉宣言勝ち") ||
        EndsWith(line, "で中断") || EndsWith(line, "の反則勝ち"))
        return ReadSummary(line);
    return ReadMoveLine(line);
}

bool CKifReader::ReadKeyLine(std::string_view line, bool& bHandled, bool& bEnd)
{
    // A diagram's move-count line belongs to the diagram as well.
    const bool bBod = IsBodLine(line) || (!m_bMoves && StartsWith(line, "手数＝"));
    if (!bBod && line.find("：") == std::string_view::npos)
        return true;
    bHandled = true;
    static constexpr const char* s_szIgnored[] = {"表題：", "対局日：", "持ち時間：", "場所：", "備考：", "消費時間："};
    for (const char* szKey : s_szIgnored)
        if (StartsWith(line, szKey))
            return true;
    struct CTextKey {
        const char* m_szKey;
        std::string* m_pValue;
    };
    const CTextKey textKeys[] = {
        {"棋戦：", &m_Rec.m_strEvent},      {"戦型：", &m_Rec.m_strOpening},   {"開始日時：", &m_Rec.m_strStartTime},
        {"終了日時：", &m_Rec.m_strEndTime}, {"先手：", &m_Rec.m_strName[0]},   {"下手：", &m_Rec.m_strName[0]},
        {"後手：", &m_Rec.m_strName[1]},     {"上手：", &m_Rec.m_strName[1]},
    };
    for (const CTextKey& key : textKeys) {
        if (StartsWith(line, key.m_szKey)) {
            *key.m_pValue = TrimBlanks(line.substr(std::string_view(key.m_szKey).size()));
            return true;
        }
    }
    if (StartsWith(line, "手合割："))
        return ReadTeai(TrimBlanks(line.substr(std::string_view("手合割：").size())));
    if (m_bMoves && StartsWith(line, "変化：")) {
        OutputLog("分岐棋譜には対応していません(変化の手前まで読み込みます)\r\n");
        bEnd = true;
        return true;
    }
    if (bBod && !m_bMoves) {
        m_strDiagram.append(line).append("\r\n");
        if (DisplayWidth(m_strDiagram) > KIF_DIAGRAM_MAX)
            return Fail("初期盤面の図が長すぎる");
        return true;
    }
    OutputLog("未定義キーワード [" + std::string(line) + "]\r\n");
    return true;
}

bool CKifReader::ReadTeai(std::string_view value)
{
    m_nKeyTeai = TEAI_HIRATE;
    bool bFound = false;
    for (const CTeaiName& name : s_TeaiNames) {
        if (StartsWith(value, name.m_szName)) {
            m_nKeyTeai = name.m_nIndex;
            bFound = true;
            break;
        }
    }
    if (!bFound) {
        OutputLog("未定義の手合割:", 0x000080);
        OutputLog(std::string(value) + "\r\n", 0x000080);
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

bool CKifReader::EndHeader()
{
    m_bMoves = true;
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

bool CKifReader::ReadSummary(std::string_view line)
{
    const std::size_t nLabel = std::string_view("先手の勝ち").size();
    const std::string_view tail = line.size() >= nLabel ? line.substr(line.size() - nLabel) : line;
    if (tail == "先手の勝ち" || tail == "下手の勝ち")
        m_Rec.m_nWinner = WINNER_SENTE;
    else if (tail == "後手の勝ち" || tail == "上手の勝ち")
        m_Rec.m_nWinner = WINNER_GOTE;
    else if (EndsWith(line, "入玉宣言勝ち") || EndsWith(line, "で詰み")) {
        // The side that made the last move won; with a closing entry, its side declared or was mated.
        int nWinnerSide = m_Work.m_nSide ^ 1;
        if (!m_Rec.m_Moves.empty() && m_Rec.m_Moves.back().m_nStatus >= SST_RESIGN) {
            nWinnerSide = m_Rec.m_Moves.back().m_nSrcOwner & 1;
            if (EndsWith(line, "で詰み"))
                nWinnerSide ^= 1;
        }
        m_Rec.m_nWinner = nWinnerSide == 0 ? WINNER_SENTE : WINNER_GOTE;
    }
    return true;
}

bool CKifReader::ReadMoveLine(std::string_view line)
{
    const int n = static_cast<int>(m_Rec.m_Moves.size());
    if (n >= KIFU_MOVE_MAX)
        return Fail("手数が多すぎる (最大" + std::to_string(KIFU_MOVE_MAX) + "手)");
    if (n > 0 && m_Rec.m_Moves.back().m_nStatus >= SST_RESIGN)
        return Fail("終局の後に指し手がある [" + std::string(line) + "]");
    const int nPrevious = n >= 2 ? m_Rec.m_nTime[n - 2] : 0;
    int nSeconds = nPrevious;
    CSST sst;
    if (ParseKifMove(line, sst, m_Work, nSeconds, n > 0 ? &m_Rec.m_Moves.back() : nullptr) != 0) {
        OutputLog("指し手エラー(KIF)：" + std::string(line), 0x000080);
        OutputLog("\r\n");
        return Fail("指し手エラー [" + std::string(line) + "]");
    }
    AppendEntry(m_Rec, m_Work, sst, nSeconds == 0 ? nPrevious : nSeconds);
    return true;
}

void CKifReader::AddComment(std::string_view text)
{
    // Every "*" line after the first begins a new comment line, an empty first line included.
    AppendCommentLine(m_Rec, m_nCommentOf, text);
}

}  // namespace

int IsBodLine(std::string_view line)
{
    static constexpr const char* s_szStarts[] = {"後手の持駒：", "先手の持駒：", "上手の持駒：", "下手の持駒：",
                                                 "後手番", "先手番", "上手番", "下手番", "  ９ ８", " ９ ８",
                                                 "+-------", "|"};
    for (const char* szStart : s_szStarts)
        if (StartsWith(line, szStart))
            return 1;
    return 0;
}

void ToFullWidthColon(std::string& line)
{
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == ':')
            out += "：";
        else
            out += c;
    }
    line.swap(out);
}

int ReadKIF(std::string_view text, CRecordData& record)
{
    CKifReader reader(text, record);
    return reader.Read();
}

int DetectKIF(std::string_view text)
{
    if (!StartsWith(text, KIFU_FOR_WINDOWS_HEADER) && FindLineStart(text, "手数--", KIF_LINE_MAX) <= 0)
        return 0;
    CRecordData scratch;
    return ReadKIF(text, scratch);
}
