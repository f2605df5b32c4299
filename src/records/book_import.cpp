// Entering the moves of KIF and KI2 book files into a temporary book. The main line, its header, handicap
// and start diagram are read by the record's own reader; the variations after a KIF main line are read
// here line by line (KI2 book files have none).
#include "records/book_import.h"

#include <vector>

#include "platform/textwidth.h"
#include "records/ki2.h"
#include "records/kif.h"
#include "records/record_lines.h"
#include "shared/info_window.h"

namespace {

constexpr COLORREF LOG_RED = 0x000080;
constexpr std::string_view VARIATION_KEY = "変化：";
constexpr std::string_view BAD_MOVE_MARK = "*悪手";
constexpr const char* KIF_FAILED = "    ... 棋譜の読み込みに失敗しました。\r\n";
constexpr const char* KI2_FAILED = "    ... 定跡の登録に失敗しました。\r\n";

bool StartsWith(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }

// The next line of the text that is not a '#' line; false at the end.
bool NextBookLine(CRecordLineReader& lines, std::string_view& line)
{
    while (lines.Next(line))
        if (!StartsWith(line, "#"))
            return true;
    return false;
}

// The line NextBookLine would give next, not consumed; empty at the end.
std::string_view PeekBookLine(CRecordLineReader lines)
{
    std::string_view line;
    return NextBookLine(lines, line) ? line : std::string_view();
}

// The moves of the line being read and the book they go into.
class CKifBookReader {
public:
    CKifBookReader(CBook& book, std::string_view text, CBookFileResult& result, bool bKi2)
        : m_Book(book), m_Text(text), m_Result(result), m_bKi2(bKi2)
    {
    }
    int Read();

private:
    bool ReadMainLine();
    bool ReadVariations();
    bool ReadVariationLine(std::string_view line, const CRecordLineReader& lines);
    bool StartVariation(std::string_view line);
    bool EnterRoot();
    bool Enter(const CSST& entry, int nFlag);
    void Play(const CSST& entry);
    bool Fail(const std::string& reason);

    CBook& m_Book;
    std::string_view m_Text;
    CBookFileResult& m_Result;
    bool m_bKi2;  // KI2: no bad-move marks, no variations
    CBoard m_Start{};
    CBoard m_Work{};
    std::vector<CSST> m_Moves;
};

bool CKifBookReader::Fail(const std::string& reason)
{
    m_Result.m_strError = reason;
    OutputLog(m_bKi2 ? KI2_FAILED : KIF_FAILED, LOG_RED);
    return false;
}

// The book's root takes the key of the start position unless a node already has it.
bool CKifBookReader::EnterRoot()
{
    if (!m_Book.m_pRoot)
        return Fail("定跡の領域が用意されていない");
    if (m_Book.FindNode(m_Work))
        return true;
    m_Book.m_pRoot->SetKey(m_Work);
    return m_Book.AddNode(m_Book.m_pRoot) ? true : Fail("定跡の局面表が一杯");
}

// Enters an ordinary move at the working position's node; end entries and passes are not book moves.
bool CKifBookReader::Enter(const CSST& entry, int nFlag)
{
    if (entry.m_nStatus != SST_MOVE)
        return true;
    CBookNode* pNode = m_Book.FindNode(m_Work);
    if (!pNode) {
        OutputLog("      ... 盤面が見つからなかったため、登録不可\r\n", LOG_RED);
        return Fail("定跡に局面が見つからない");
    }
    CSST move = entry;
    move.m_nScore = static_cast<std::int16_t>(nFlag);
    if (!pNode->AddMove(m_Book, m_Work, move, 0)) {
        OutputLog("      ... 指し手追加時にエラー\r\n", LOG_RED);
        return Fail("定跡に指し手を追加できない");
    }
    return true;
}

void CKifBookReader::Play(const CSST& entry)
{
    CBoardUndo undo;
    undo.ClearLog();
    m_Work.Move(entry, undo);
    m_Moves.push_back(entry);
}

// The text up to its first 変化 line: the main line. The variations after it are read here, so the record
// reader is not given them to warn about.
std::string_view MainLineText(std::string_view text)
{
    CRecordLineReader lines(text);
    std::string_view line;
    while (NextBookLine(lines, line))
        if (StartsWith(line, VARIATION_KEY))
            return text.substr(0, static_cast<std::size_t>(line.data() - text.data()));
    return text;
}

bool CKifBookReader::ReadMainLine()
{
    CRecordData record;
    if (!(m_bKi2 ? ReadKI2(m_Text, record) : ReadKIF(MainLineText(m_Text), record)))
        return Fail(record.m_strError);
    // A book takes no game that could be read only part of the way: the file is refused at that line.
    // A header line read as far as it decoded costs no move.
    if (record.m_bCut)
        return Fail(record.m_strWarning);
    m_Start = record.m_StartBoard;
    m_Work = m_Start;
    // A diagram of a handicap set-up (九枚落ち has no other way in) counts as that handicap.
    m_Result.m_nStartIdx = record.m_nStartIdx;
    if (m_Result.m_nStartIdx < 0 && m_Start.GetTeaiIndex() >= 0)
        m_Result.m_nStartIdx = m_Start.GetTeaiIndex();
    m_Result.m_nWinner = record.m_nWinner;
    if (!EnterRoot())
        return false;
    for (std::size_t i = 0; i < record.m_Moves.size(); i++) {
        const CSST& entry = record.m_Moves[i];
        const bool bBad = !m_bKi2 && StartsWith(record.Comment(static_cast<int>(i) + 1), BAD_MOVE_MARK.substr(1));
        if (!Enter(entry, bBad ? 0 : 1))
            return false;
        Play(entry);
    }
    // A resignation without a summary line still names the winner.
    if (m_Result.m_nWinner == WINNER_UNKNOWN && !m_Moves.empty() && m_Moves.back().m_nStatus == SST_RESIGN)
        m_Result.m_nWinner = (m_Moves.back().m_nSrcOwner & 1) ? WINNER_SENTE : WINNER_GOTE;
    return true;
}

// "変化：n手": the line goes on from the position before move n.
bool CKifBookReader::StartVariation(std::string_view line)
{
    std::size_t pos = VARIATION_KEY.size();
    int n = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && n < 100000)
        n = n * 10 + (line[pos++] - '0');
    if (n - 1 >= 0 && n - 1 < static_cast<int>(m_Moves.size()))
        m_Moves.resize(n - 1);
    const std::vector<CSST> moves = std::move(m_Moves);
    m_Moves.clear();
    m_Work = m_Start;
    for (const CSST& entry : moves)
        Play(entry);
    return true;
}

bool CKifBookReader::ReadVariationLine(std::string_view line, const CRecordLineReader& lines)
{
    if (DisplayWidth(line) > KIF_LINE_MAX)
        return Fail(lines.Error("長すぎる行が存在する"));
    if (line.empty() || StartsWith(line, "*") || StartsWith(line, "まで"))
        return true;
    if (StartsWith(line, VARIATION_KEY))
        return StartVariation(line);
    if (static_cast<int>(m_Moves.size()) >= KIFU_MOVE_MAX)
        return Fail(lines.Error("手数が多すぎる (最大" + std::to_string(KIFU_MOVE_MAX) + "手)"));
    CSST sst;
    int nSeconds = 0;
    if (ParseKifMove(line, sst, m_Work, nSeconds, m_Moves.empty() ? nullptr : &m_Moves.back()) != 0) {
        OutputLog("\r\n");
        OutputLog("指し手エラー(KIF)：" + std::string(line), LOG_RED);
        OutputLog("\r\n" + m_Work.GetBODString(TEAI_HIRATE, 0));
        return Fail(lines.Error("指し手エラー [" + std::string(line) + "]"));
    }
    if (!Enter(sst, StartsWith(PeekBookLine(lines), BAD_MOVE_MARK) ? 0 : 1))
        return false;
    Play(sst);
    return true;
}

// The lines from the first 変化 line on; the KIF reader stopped there.
bool CKifBookReader::ReadVariations()
{
    CRecordLineReader lines(m_Text);
    std::string_view line;
    bool bStarted = false;
    while (NextBookLine(lines, line)) {
        bStarted = bStarted || StartsWith(line, VARIATION_KEY);
        if (bStarted && !ReadVariationLine(line, lines))
            return false;
    }
    return true;
}

int CKifBookReader::Read()
{
    m_Book.Clear();
    m_Result = CBookFileResult{};
    return ReadMainLine() && (m_bKi2 || ReadVariations()) ? 1 : 0;
}

}  // namespace

int ReadKIFForBook(CBook& book, std::string_view text, CBookFileResult& result)
{
    return CKifBookReader(book, text, result, false).Read();
}

int ReadKI2ForBook(CBook& book, std::string_view text, CBookFileResult& result)
{
    return CKifBookReader(book, text, result, true).Read();
}
