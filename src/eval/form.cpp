// Opening formations: the records of "Data/Form.dat", their loader and the match score.
#include "eval/form.h"

#include <cstring>

#include "platform/textwidth.h"
#include "shared/data_text_reader.h"
#include "shared/info_window.h"
#include "shared/utility.h"

// FormID is an index into this table. GetFormID compares a record's <NAME> with each entry, so the
// name must match an entry character for character, or the record keeps FormID -1.
const char* const g_szFormName[FORM_NAME_NUM] = {
    "PRE矢倉", "矢倉", "PRE美濃囲い", "美濃囲い", "高美濃囲い", "銀冠", "PRE穴熊", "穴熊", "PRE船囲い",
    "船囲い", "PRE居飛車穴熊", "居飛車穴熊", "PRE左美濃", "左美濃", "左銀冠", "天守閣美濃", "居角左美濃",
};
const char* const g_szFormGroupName[FORM_GROUP_NUM] = {
    "矢倉", "美濃囲い", "穴熊", "船囲い", "居飛車穴熊", "左美濃",
};
// BigGroupID indexes this table. A constructed CForm starts with BigGroupID 2, which is past the
// two entries listed here.
const char* const g_szFormBigGroupName[FORM_BIG_GROUP_NUM] = {"居飛車", "振り飛車"};

namespace {

// Log passes this as the colour of error lines. Every other line is logged with colour 0.
constexpr COLORREF ERROR_COLOUR = 0x000080;

// The names a grid line "<K_...>" may give, in kind order (the king is written 王).
const char* const s_szGridKindName[KIND_NUM] = {"王", "飛", "角", "金", "銀", "桂", "香", "歩"};

// Scans the table in order and returns the index of the first exact match, or -1 when no entry
// matches.
int FindName(const char* const* pTable, int nNum, const std::string& name)
{
    for (int i = 0; i < nNum; i++)
        if (name == pTable[i])
            return i;
    return -1;
}

// An ID outside 0..nNum-1 gives an empty string, so the -1 that FindName returns for an unknown
// name reads back as "".
std::string NameAt(const char* const* pTable, int nNum, int nID)
{
    return nID >= 0 && nID < nNum ? pTable[nID] : "";
}

void Log(const std::string& text, COLORREF colour = 0)
{
    OutputLog(text, colour, 0);
}

// Diagram characters arrive as UTF-8 strings. A multibyte character has size above 1, so only a
// single ASCII digit passes.
bool IsDigit(const std::string& ch)
{
    return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9';
}

}  // namespace

int GetFormID(const std::string& name) { return FindName(g_szFormName, FORM_NAME_NUM, name); }
int GetFormGroupID(const std::string& name) { return FindName(g_szFormGroupName, FORM_GROUP_NUM, name); }
int GetFormBigGroupID(const std::string& name)
{
    return FindName(g_szFormBigGroupName, FORM_BIG_GROUP_NUM, name);
}
std::string GetFormName(int nID) { return NameAt(g_szFormName, FORM_NAME_NUM, nID); }
std::string GetFormGroupName(int nID) { return NameAt(g_szFormGroupName, FORM_GROUP_NUM, nID); }
std::string GetFormBigGroupName(int nID) { return NameAt(g_szFormBigGroupName, FORM_BIG_GROUP_NUM, nID); }

// Weight starts at zero, so a square that no grid marks weighs nothing. FormID -1 and OU_END_POS
// -1 both read as "not given".
CForm::CForm()
    : TotalWeight(0), FormID(-1), StartForm(0), BasePoint(0), OU_POS(0), HISHA_POS(0), AITE_HISHA_POS(0),
      OU_END_POS(-1), BigGroupID(2), GroupID(6)
{
    std::memset(Weight, 0, sizeof Weight);
}

// One grid: the first player's weights of a kind, drawn as a board diagram, copied mirrored to the
// second player. 1 when the grid was read; 0 after a logged error.
int CForm::ReadGrid(const std::string& name, int kind, const std::string& grid)
{
    const std::string head = "CForm::Load()  ";
    const std::string where = " [" + name + "] [" + std::to_string(kind) + "] [" + grid + "] ";
    const CDiagramText diagram(grid);
    // The rows and cells below are read at fixed offsets, so a diagram narrower than MIN_WIDTH is
    // rejected before any weight is written.
    if (diagram.Width() < CDiagramText::MIN_WIDTH) {
        Log(head + "不正な内容1" + where + "\r\n");
        return 0;
    }
    for (int row = 0; row < 9; row++) {
        if (diagram.CharAt(CDiagramText::RowStart(row)) != "|") {
            Log(head + "不正な内容2" + where + "\r\n");
            return 0;
        }
        // Each cell is three characters. The middle one is "・" for an empty cell; "*" in front
        // marks a scored cell by adding 100.
        for (int cell = 0; cell < 9; cell++) {
            const int col = CDiagramText::CellStart(row, cell);
            const std::string c0 = diagram.CharAt(col);
            const std::string c1 = diagram.CharAt(col + 1);
            const std::string c2 = diagram.CharAt(col + 2);
            int weight = 0;
            if (c1 != "・") {
                // Examples: "*12" gives 100+12 = 112, which Load later turns into a scored 12.
                // "-12" gives -12. " -3" takes the c1 == "-" branch and gives -3.
                const int marker = c0 == "*" ? 100 : 0;
                if (c1 != "-" && !IsDigit(c1)) {
                    const std::string rest = diagram.RestFrom(col + 1);
                    // The log shows the cell, the row, the first byte's offset from '0' and the
                    // whole offending UTF-8 character.
                    const int nByte = rest.empty() ? 0 : static_cast<signed char>(rest[0]);
                    Log(head + "不正な内容3" + where + "[" + std::to_string(cell) + "," + std::to_string(row) + "," +
                        std::to_string(nByte - '0') + "," + rest.substr(0, Utf8CharLength(rest, 0)) + "]\r\n");
                    return 0;
                }
                if (!IsDigit(c2)) {
                    Log(head + "不正な内容4" + where + "\r\n");
                    return 0;
                }
                if (c1 == "-") {
                    weight = -(marker + (c2[0] - '0'));
                } else {
                    const int sign = c0 == "-" ? -1 : 1;
                    weight = sign * (marker + 10 * (c1[0] - '0') + (c2[0] - '0'));
                }
            }
            // The diagram's leftmost cell is passed to MakePos as 9 and its top row as 1; the
            // rightmost cell is passed as 1.
            Weight[0][kind][MakePos(9 - cell, row + 1)] = static_cast<std::int16_t>(weight);
        }
    }
    // The second player's square is the point reflection BOARD_SIZE-1-pos. Markers of 100 are
    // copied too; Load overwrites these copies once it strips the markers.
    for (int pos = 0; pos < BOARD_SIZE; pos++)
        if (IsBoardSquare(pos))
            Weight[1][kind][BOARD_SIZE - 1 - pos] = Weight[0][kind][pos];
    return 1;
}

// Reads one <FORM> record into a local copy and assigns *this only when the whole record is valid.
// On a return of 0, the table entry is left as it was.
int CForm::Load(CDataTextReader& file)
{
    const std::string head = "CForm::Load()  ";
    CForm record;
    int gridKind = -1;
    bool bInGrid = false;
    bool bStarted = false;
    bool bClosed = false;
    std::string grid;
    std::string line;
    while (file.ReadRecordLine(line, "CForm::Load()", "</FORM>", record.Name, bStarted)) {
        if (StartsWith(line, "<FORM>"))
            continue;
        // A record counts only if its closing tag is reached. If the reader stops first, for
        // example at the end of the file, the function returns 0 at the check after the loop.
        if (StartsWith(line, "</FORM>")) {
            bClosed = true;
            break;
        }
        if (StartsWith(line, "<NAME>")) {
            record.Name = TagValue(line, "<NAME>");
        } else if (StartsWith(line, "<GROUP>")) {
            record.Group = TagValue(line, "<GROUP>");
        } else if (StartsWith(line, "<BIG_GROUP>")) {
            record.BigGroup = TagValue(line, "<BIG_GROUP>");
        } else if (StartsWith(line, "<NEXT>")) {
            record.Next = TagValue(line, "<NEXT>");
        } else if (StartsWith(line, "<START_FORM>")) {
            record.StartForm = TagValue(line, "<START_FORM>") == "YES" ? 1 : 0;
        } else if (StartsWith(line, "<BASE_POINT>")) {
            record.BasePoint = ParseDataInt(TagValue(line, "<BASE_POINT>"));
        } else if (StartsWith(line, "<OU_POS>")) {
            record.OU_POS = ParseDataInt(TagValue(line, "<OU_POS>"));
        } else if (StartsWith(line, "<HISHA_POS>")) {
            record.HISHA_POS = ParseDataInt(TagValue(line, "<HISHA_POS>"));
        } else if (StartsWith(line, "<AITE_HISHA_POS>")) {
            record.AITE_HISHA_POS = ParseDataInt(TagValue(line, "<AITE_HISHA_POS>"));
        } else if (StartsWith(line, "<OU_END_POS>")) {
            const std::string value = TagValue(line, "<OU_END_POS>");
            record.OU_END_POS = ParseDataSquare(value);
            // Two characters that are no square of the board would point off it: taken as not given.
            if (record.OU_END_POS < 0 && value.size() == 2)
                Log(head + "<OU_END_POS>が盤上の位置ではありません [" + value + "]\r\n", ERROR_COLOUR);
        } else if (StartsWith(line, "<K_")) {
            // The kind name is compared right after the three characters "<K_". Its position in
            // s_szGridKindName becomes the grid's kind index. An unknown kind fails the whole
            // record.
            gridKind = -1;
            for (int k = 0; k < KIND_NUM && gridKind < 0; k++)
                if (line.compare(3, std::strlen(s_szGridKindName[k]), s_szGridKindName[k]) == 0)
                    gridKind = k;
            if (gridKind < 0) {
                Log(head + "[" + line + "]:未知のタグ\r\n");
                return 0;
            }
            // Opening a grid discards any grid text still being collected, so a second opening tag
            // restarts the grid.
            grid.clear();
            bInGrid = true;
        } else if (StartsWith(line, "</K_")) {
            // A closing line without an opened grid finds the grid text empty and fails as too short
            // before any weight is written.
            if (!record.ReadGrid(record.Name, gridKind, bInGrid ? grid : std::string()))
                return 0;
            grid.clear();
            bInGrid = false;
        } else if (bInGrid) {
            // Lines are joined after their trailing blanks are trimmed. The width is measured in
            // display columns, not bytes.
            grid += TrimRightBlanks(line);
            if (DisplayWidth(grid) > FORM_GRID_WIDTH_MAX) {
                Log(head + "図が長すぎます [" + record.Name + "] [" + std::to_string(gridKind) + "]\r\n",
                    ERROR_COLOUR);
                return 0;
            }
        }
    }
    if (!bClosed)
        return 0;
    if (record.Name.empty()) {
        Log(head + "<NAME>がありません。\r\n", ERROR_COLOUR);
        return 0;
    }
    // Only cells marked with "*" and weighing 100 or more count. For example, 112 becomes 12 for
    // both players and adds 12 to TotalWeight. Unmarked weights still count in GetWeightSum but
    // not in the total.
    for (int kind = 0; kind < KIND_NUM; kind++) {
        for (int pos = 0; pos < BOARD_SIZE; pos++) {
            if (record.Weight[0][kind][pos] >= 100) {
                record.Weight[0][kind][pos] = static_cast<std::int16_t>(record.Weight[0][kind][pos] - 100);
                record.Weight[1][kind][BOARD_SIZE - 1 - pos] = record.Weight[0][kind][pos];
                record.TotalWeight += record.Weight[0][kind][pos];
            }
        }
    }
    // Every match score divides by the total: a record without a positive marked cell cannot be scored.
    if (record.TotalWeight <= 0) {
        Log(head + "採点するマス(*)の重みの合計が0です [" + record.Name + "]\r\n", ERROR_COLOUR);
        return 0;
    }
    // An unknown name, group or big group is only logged. The record is still accepted, with that
    // ID at -1.
    record.FormID = ::GetFormID(record.Name);
    record.GroupID = ::GetFormGroupID(record.Group);
    record.BigGroupID = ::GetFormBigGroupID(record.BigGroup);
    if (record.FormID < 0)
        Log("[ERR] 戦型名[" + record.Name + "]が見つからない\r\n");
    if (record.GroupID < 0)
        Log("[ERR] 戦型グループ名[" + record.Group + "]が見つからない\r\n");
    if (record.BigGroupID < 0)
        Log("[ERR] 居飛車・振り飛車名[" + record.BigGroup + "]が見つからない\r\n");
    *this = record;
    return 1;
}

// Sums the side's weights at the squares of the side's pieces, skipping pieces at positions of
// BOARD_SIZE or more. The weight is looked up by m_nKind alone, so a promoted piece weighs the
// same as its base kind.
int CForm::GetWeightSum(const CBoard& board, int side) const
{
    int nSum = 0;
    for (int i = 0; i < board.m_nKomaNum && i < KOMA_MAX; i++) {
        const CKoma& koma = board.m_Koma[i];
        if (koma.m_nOwner == side && koma.m_nPos < BOARD_SIZE && koma.m_nKind < KIND_NUM)
            nSum += Weight[side][koma.m_nKind][koma.m_nPos];
    }
    return nSum;
}

// The score is scaled so that 256 is a full match. For example, a sum of 30 over a total of 60
// gives 30 × 256 / 60 = 128. Negative weights can make the score negative.
int CForm::GetScore(const CBoard& board, int side) const
{
    if (TotalWeight <= 0)
        return 0;
    return GetWeightSum(board, side) * 256 / TotalWeight;
}

// The score must be strictly above FORM_MATCH_SCORE; a score equal to it is not a match.
int CForm::IsMatch(const CBoard& board, int side) const
{
    return GetScore(board, side) > FORM_MATCH_SCORE ? 1 : 0;
}

std::string CForm::GetDumpLine() const
{
    return "戦型情報：  FormID:" + std::to_string(FormID) + " Name:" + Name + " GroupID:" + std::to_string(GroupID) +
           " Group:" + Group + "(" + BigGroup + ") Next:" + Next + " TotalWeight:" + std::to_string(TotalWeight) +
           " StartForm:" + std::to_string(StartForm) + " BasePoint:" + std::to_string(BasePoint) + "\r\n";
}

void CForm::Dump() const
{
    Log(GetDumpLine());
}

// Loads the default formation file; CFormTable(path) loads a given one instead.
CFormTable::CFormTable() : m_nFormNum(0), m_nStartFormNum(0)
{
    Load(GetDataPath(FORM_FILE_NAME));
}

CFormTable::CFormTable(const std::string& path) : m_nFormNum(0), m_nStartFormNum(0)
{
    Load(path);
}

// If the file cannot be opened, the reason is kept in m_strLoadError and the table stays empty.
void CFormTable::Load(const std::string& path)
{
    CDataTextReader file;
    if (!file.OpenLogged(path, "戦型ファイル", "CFormTable::CFormTable()")) {
        m_strLoadError = file.GetOpenFailure();
        return;
    }
    // Reading stops at the first record that fails or when the table is full. The failed slot is
    // left unchanged and is not counted.
    while (m_nFormNum < FORM_MAX && m_Form[m_nFormNum].Load(file)) {
        if (m_Form[m_nFormNum].StartForm)
            m_nStartFormNum++;
        m_nFormNum++;
    }
    // Twenty records fill the table; whatever follows them is not read.
    if (m_nFormNum < FORM_MAX)
        m_strLoadError = file.ReportStop("戦型ファイル", path, m_nFormNum);
    Log("    登録戦型数:" + std::to_string(m_nFormNum) + "\r\n");
    if (m_nFormNum == 0)
        Log("戦型が1件も登録されていません\r\n");
    // A full table may have left records unread, so this case is logged in the error colour.
    if (m_nFormNum == FORM_MAX)
        Log("最大戦型サイズを超えている可能性があります\r\n", ERROR_COLOUR);
    Dump();
}

// Returns the first record whose name matches exactly, or nullptr when none does.
const CForm* CFormTable::Find(const std::string& name) const
{
    for (int i = 0; i < m_nFormNum; i++)
        if (m_Form[i].Name == name)
            return &m_Form[i];
    return nullptr;
}

// Two passes. The first counts the start forms that qualify; the second returns the k-th of them.
// For example, with 3 candidates and RandLcg() % 3 == 1, the second qualifying record is picked.
// An empty group or "全戦型" accepts every start form.
const CForm* CFormTable::PickStartForm(const std::string& bigGroup) const
{
    const bool bAll = bigGroup.empty() || bigGroup == "全戦型";
    const auto qualifies = [&](const CForm& form) { return form.StartForm && (bAll || form.BigGroup == bigGroup); };
    int nCandidates = 0;
    for (int i = 0; i < m_nFormNum; i++)
        if (qualifies(m_Form[i]))
            nCandidates++;
    if (nCandidates == 0)
        return nullptr;
    int k = RandLcg() % nCandidates;
    for (int i = 0; i < m_nFormNum; i++)
        if (qualifies(m_Form[i]) && k-- == 0)
            return &m_Form[i];
    return nullptr;
}

void CFormTable::Dump() const
{
    for (int i = 0; i < m_nFormNum; i++)
        m_Form[i].Dump();
}
