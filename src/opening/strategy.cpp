// Strategy recognition: the records of "Data/Strategy.dat", their loader and the matching of a move.
#include "opening/strategy.h"

#include <cstring>

#include "board/sst.h"
#include "platform/textwidth.h"
#include "shared/data_text_reader.h"
#include "shared/info_window.h"
#include "shared/utility.h"

namespace {

constexpr COLORREF ERROR_COLOUR = 0x000080;
constexpr int DIAGRAM_WIDTH_MAX = 2047;  // columns of one joined diagram text

// Piece texts of a diagram cell; the position p gives kind p % 8 and promoted p >= 8.
const char* const s_szPieceText[16] = {
    "王", "飛", "角", "金", "銀", "桂", "香", "歩", "王", "龍", "馬", "金", "全", "圭", "杏", "と",
};

void Log(const std::string& text, COLORREF colour = 0)
{
    OutputLog(text, colour, 0);
}

}  // namespace

// A new record is an enclosure for either side with no move limit, no extra condition and no
// square conditions; zeroing both condition lists leaves every unused slot 0.
CStrategy::CStrategy()
    : m_nType(STRATEGY_TYPE_FORM), m_nTurn(STRATEGY_TURN_ANY), m_nMaxNum(0), m_nCond(0), m_nLastSrcPos{0, 0},
      m_nCondNum(0)
{
    std::memset(m_nCondition, 0, sizeof m_nCondition);
}

// One diagram: its cells other than "・" become square conditions (as drawn in list 0, mirrored with
// the owners exchanged in list 1). 1 when read; 0 after a logged error.
int CStrategy::ReadDiagram(const std::string& diagramText, bool& bMark)
{
    const std::string head = "CStrategy::Load()  ";
    const CDiagramText diagram(diagramText);
    // A diagram narrower than the minimum cannot hold nine rows of cells, so it is refused before
    // any cell is read.
    if (diagram.Width() < CDiagramText::MIN_WIDTH) {
        Log(head + "不正な内容1 [" + m_strStrategyName + "] [" + diagramText + "] \r\n");
        return 0;
    }
    // Row 0 is the first rank; every row must begin with "|" at its row start.
    for (int row = 0; row < 9; row++) {
        if (diagram.CharAt(CDiagramText::RowStart(row)) != "|") {
            Log(head + "不正な内容2 [" + m_strStrategyName + "] [" + diagramText + "] \r\n");
            return 0;
        }
        for (int cell = 0; cell < 9; cell++) {
            const int col = CDiagramText::CellStart(row, cell);
            // Each cell is two characters: a mark ("v" the second player's piece, "*" the square
            // of the last move) and then the piece text.
            const std::string mark = diagram.CharAt(col);
            const std::string text = diagram.CharAt(col + 1);
            // The move mark counts even on a "・" cell, so such a cell can satisfy the mark rule of
            // Load without giving any condition.
            const bool bMoved = mark == "*";
            if (bMoved)
                bMark = true;
            if (text == "・")
                continue;
            std::uint16_t cond = (mark == "v" ? STRATEGY_COND_OWNER : 0) | (bMoved ? STRATEGY_COND_MARK : 0);
            // A full-width blank gives a condition without the piece bit, which IsMatch accepts on
            // an empty square.
            if (text != "　") {
                // The first match wins, so "王" and "金" always read as unpromoted (index 0 and 3).
                // "龍" is index 9, giving kind 1 with the promoted bit.
                int p = -1;
                for (int i = 0; i < 16 && p < 0; i++)
                    if (!text.empty() && text == s_szPieceText[i])
                        p = i;
                if (p < 0) {
                    Log("CStrategy::Load() x:" + std::to_string(cell) + " y:" + std::to_string(row) + " [" +
                        diagram.RestFrom(col) + "]:未知の駒\r\n");
                    return 0;
                }
                cond |= static_cast<std::uint16_t>(p % 8 | (p >= 8 ? STRATEGY_COND_NARI : 0) | STRATEGY_COND_PIECE);
            }
            // The lists hold STRATEGY_COND_MAX conditions; a pattern needing more is refused whole.
            if (m_nCondNum >= STRATEGY_COND_MAX) {
                Log(head + "判定するマスが" + std::to_string(STRATEGY_COND_MAX) + "を超えています [" +
                        m_strStrategyName + "]\r\n",
                    ERROR_COLOUR);
                return 0;
            }
            // Cell 0 is the leftmost column, file 9. For example, cell 0 of row 0 is MakePos(9,
            // 1).
            const int pos = MakePos(9 - cell, row + 1);
            m_nCondition[0][m_nCondNum] = static_cast<std::uint16_t>(pos << 8 | cond);
            // List 1 is the same pattern seen from the other side. The square is turned by
            // BOARD_SIZE - 1 - pos and the owner bit is flipped, so a single record serves both
            // players.
            m_nCondition[1][m_nCondNum] =
                static_cast<std::uint16_t>((BOARD_SIZE - 1 - pos) << 8 | (cond ^ STRATEGY_COND_OWNER));
            m_nCondNum++;
        }
    }
    return 1;
}

int CStrategy::Load(CDataTextReader& file)
{
    const std::string head = "CStrategy::Load()  ";
    // The record is built apart and copied into *this only at the end, so a refused record leaves
    // this one as it was.
    CStrategy record;
    bool bInDiagram = false;
    bool bStarted = false;
    bool bMark = false;
    bool bClosed = false;
    std::string diagram;
    std::string line;
    while (file.ReadRecordLine(line, "CStrategy::Load()", "</STRATEGY>", record.m_strStrategyName, bStarted)) {
        // Inside a diagram, lines are joined with their trailing blanks trimmed, and the joined
        // text is read at </FORM>.
        if (bInDiagram) {
            if (StartsWith(line, "</FORM>")) {
                if (!record.ReadDiagram(diagram, bMark))
                    return 0;
                bInDiagram = false;
            } else if (StartsWith(line, "</STRATEGY>")) {
                Log(head + "</FORM>がありません [" + record.m_strStrategyName + "]\r\n", ERROR_COLOUR);
                return 0;
            } else {
                diagram += TrimRightBlanks(line);
                // The width is checked after each line, so a diagram that never closes stops once
                // it grows too long.
                if (DisplayWidth(diagram) > DIAGRAM_WIDTH_MAX) {
                    Log(head + "図が長すぎます [" + record.m_strStrategyName + "]\r\n", ERROR_COLOUR);
                    return 0;
                }
            }
            continue;
        }
        if (StartsWith(line, "<STRATEGY>"))
            continue;
        if (StartsWith(line, "</STRATEGY>")) {
            bClosed = true;
            break;
        }
        if (StartsWith(line, "<NAME>")) {
            record.m_strStrategyName = TagValue(line, "<NAME>");
        } else if (StartsWith(line, "<TYPE>")) {
            // Any value other than "FORM" makes a strategy (SENKEI). Any TURN other than "SENTE"
            // gives the second player, and without the tag the turn stays any.
            record.m_nType = TagValue(line, "<TYPE>") == "FORM" ? STRATEGY_TYPE_FORM : STRATEGY_TYPE_SENKEI;
        } else if (StartsWith(line, "<TURN>")) {
            record.m_nTurn = TagValue(line, "<TURN>") == "SENTE" ? 0 : 1;
        } else if (StartsWith(line, "<MAX_NUM>")) {
            // A value of 0 means no move limit, since IsMatch tests the limit only when it is
            // nonzero.
            record.m_nMaxNum = ParseDataInt(TagValue(line, "<MAX_NUM>"));
        } else if (StartsWith(line, "<LAST_SRC_POS>")) {
            const std::string value = TagValue(line, "<LAST_SRC_POS>");
            const int pos = ParseDataSquare(value);
            // A square that does not parse is stored as 0, which IsMatch treats as no condition;
            // entry 1 is the square turned for the second player.
            record.m_nLastSrcPos[0] = static_cast<std::uint8_t>(pos < 0 ? 0 : pos);
            record.m_nLastSrcPos[1] = static_cast<std::uint8_t>(pos < 0 ? 0 : BOARD_SIZE - 1 - pos);
            // Two characters that are no square of the board would name a square off it: no condition.
            if (pos < 0 && value.size() == 2)
                Log(head + "<LAST_SRC_POS>が盤上の位置ではありません [" + value + "]\r\n", ERROR_COLOUR);
        } else if (StartsWith(line, "<COND>")) {
            // Only a value beginning with 角交換 adds a condition; any other value is ignored.
            if (StartsWith(TagValue(line, "<COND>"), "角交換"))
                record.m_nCond |= STRATEGY_COND_KAKU_KOUKAN;
        } else if (StartsWith(line, "<FORM>")) {
            // A later <FORM> starts a new text, but the conditions read from earlier diagrams
            // stay, so several diagrams add to one pattern.
            diagram.clear();
            bInDiagram = true;
        }
    }
    // The reader stopped before </STRATEGY>, for example at the end of the file, and the manager
    // reports why.
    if (!bClosed)
        return 0;
    if (record.m_strStrategyName.empty()) {
        Log(head + "<NAME>がありません。\r\n", ERROR_COLOUR);
        return 0;
    }
    // A strategy must mark its last move with "*", and an enclosure must not.
    if (record.m_nType == STRATEGY_TYPE_SENKEI && !bMark) {
        Log(head + "戦型なのに最終手のマークがない (" + record.m_strStrategyName + ")\r\n", ERROR_COLOUR);
        return 0;
    }
    if (record.m_nType == STRATEGY_TYPE_FORM && bMark) {
        Log(head + "囲いなのに最終手のマークがある (" + record.m_strStrategyName + ")\r\n", ERROR_COLOUR);
        return 0;
    }
    *this = record;
    return 1;
}

int CStrategy::IsMatch(const CBoard& board, const CSST* pSST) const
{
    // Passes and anything that is not a move never match.
    if (pSST == nullptr || !pSST->IsMove() || pSST->m_nStatus == SST_PASS)
        return 0;
    const CSST& sst = *pSST;
    // The side to move picks the condition list and the last-from-square entry.
    const int side = board.m_nSide & 1;
    if (m_nMaxNum != 0 && board.m_nTesu >= m_nMaxNum)
        return 0;
    // The bishop exchange condition needs each player to hold at least one bishop in hand.
    if ((m_nCond & STRATEGY_COND_KAKU_KOUKAN) &&
        (board.m_nMochigomaNum[0][KIND_KAKU] == 0 || board.m_nMochigomaNum[1][KIND_KAKU] == 0))
        return 0;
    if (m_nTurn != STRATEGY_TURN_ANY && m_nTurn != side)
        return 0;
    if (m_nLastSrcPos[side] != 0 && m_nLastSrcPos[side] != sst.m_nSrcPos)
        return 0;
    // A record without conditions never matches, since it has no destination to test.
    if (m_nCondNum == 0)
        return 0;
    const std::uint16_t* pList = m_nCondition[side];

    // The destination: the first condition on the to-square must ask for the moving piece as it stands
    // after the move (and, for a strategy, carry the move mark).
    int nDest = -1;
    for (int i = 0; i < m_nCondNum && nDest < 0; i++)
        if (StrategyCondPos(pList[i]) == sst.m_nAfterPos)
            nDest = i;
    if (nDest < 0)
        return 0;
    const std::uint16_t dest = pList[nDest];
    if (!(dest & STRATEGY_COND_PIECE))
        return 0;
    if (m_nType == STRATEGY_TYPE_SENKEI && !(dest & STRATEGY_COND_MARK))
        return 0;
    // Promoted before or by the move counts as promoted. For example, a pawn promoting on this
    // move must meet a "と" condition, not a "歩" one.
    const int nari = sst.m_bSrcNari || sst.m_bAfterNari ? 1 : 0;
    if ((dest & STRATEGY_COND_CODE) != MakeKomaCode(sst.m_nSrcOwner & 1, nari, sst.m_nSrcKind & 7))
        return 0;

    // Every other square as it stands before the move; the mover's from-square counts as left.
    for (int i = 0; i < m_nCondNum; i++) {
        const std::uint16_t cond = pList[i];
        const int pos = StrategyCondPos(cond);
        // The destination was already checked against the piece after the move.
        if (pos == sst.m_nAfterPos)
            continue;
        const bool bFree = board.Board[pos] == SQ_EMPTY;
        if (!(cond & STRATEGY_COND_PIECE) && bFree)
            continue;
        // A square that must hold a piece fails when empty. Any condition on the mover's
        // from-square fails as well, since that square is left by the move.
        if (bFree || pos == sst.m_nSrcPos)
            return 0;
        // An occupied square must carry exactly the code the condition asks for.
        if ((cond & STRATEGY_COND_CODE) != board.BoardInfo[pos])
            return 0;
    }
    return 1;
}

void CStrategy::GetText(std::string& out, const CBoard& board) const
{
    out = std::string(board.m_nSide == 0 ? "▲" : "△") + (m_nType == STRATEGY_TYPE_FORM ? "囲い: " : "戦型: ") +
          m_strStrategyName;
}

void CStrategy::Dump() const
{
    Log("戦型判定: " + m_strStrategyName + " Type:" + std::to_string(m_nType) + " 手番:" + std::to_string(m_nTurn) +
        " 判定駒数:" + std::to_string(m_nCondNum) + " 最大手数:" + std::to_string(m_nMaxNum) + "\r\n");
}

// The default manager reads the strategy file from the data folder.
CStrategyManager::CStrategyManager() : m_nStrategyNum(0)
{
    Load(GetDataPath(STRATEGY_FILE_NAME));
}

CStrategyManager::CStrategyManager(const std::string& path) : m_nStrategyNum(0)
{
    Load(path);
}

void CStrategyManager::Load(const std::string& path)
{
    CDataTextReader file;
    if (!file.OpenLogged(path, "戦型判定ファイル", "CStrategyManager::CStrategyManager()")) {
        m_strLoadError = file.GetOpenFailure();
        return;
    }
    bool bFull = false;
    // Records fill slots in order. A failed Load leaves its slot as it was, and that slot is not
    // counted.
    while (m_Strategy[m_nStrategyNum].Load(file)) {
        m_nStrategyNum++;
        if (m_nStrategyNum >= STRATEGY_MAX) {
            Log("最大戦型サイズを超えています\r\n", ERROR_COLOUR);
            bFull = true;
            break;
        }
    }
    // When the table is full, the stop was logged above; otherwise the reader says why reading
    // ended.
    if (!bFull)
        m_strLoadError = file.ReportStop("戦型判定ファイル", path, m_nStrategyNum);
    Log("登録戦型判定数:" + std::to_string(m_nStrategyNum) + "\r\n");
    if (m_nStrategyNum == 0)
        Log("戦型が1件も登録されていません\r\n");
    Dump();
}

const CStrategy* CStrategyManager::Judge(const CBoard& board, const CSST* pSST) const
{
    // Late in the game no strategy is judged. Otherwise the first matching record in file order
    // wins, so earlier records take precedence.
    if (board.m_nTesu >= STRATEGY_JUDGE_TESU_MAX)
        return nullptr;
    for (int i = 0; i < m_nStrategyNum; i++)
        if (m_Strategy[i].IsMatch(board, pSST))
            return &m_Strategy[i];
    return nullptr;
}

void CStrategyManager::Dump() const
{
    for (int i = 0; i < m_nStrategyNum; i++)
        m_Strategy[i].Dump();
}
