// Opening formations: a castle or set-up the engine can aim for, as square weights per piece kind for one
// side plus a few file adjustments for the king and the rooks; and the table of formations read from
// "Data/Form.dat". Records are read-only after loading and shared by every search thread.
#pragma once
#include <cstdint>
#include <string>

#include "board/board.h"

class CDataTextReader;

constexpr const char* FORM_FILE_NAME = "Form.dat";  // in the data folder
constexpr int FORM_MAX = 20;
constexpr int FORM_NAME_NUM = 17;
constexpr int FORM_GROUP_NUM = 6;
constexpr int FORM_BIG_GROUP_NUM = 2;
constexpr int FORM_GRID_WIDTH_MAX = 2047;  // columns of one joined grid text
constexpr int FORM_MATCH_SCORE = 177;     // a formation counts as built above this match score

// The fixed name tables; their order defines FormID, GroupID and BigGroupID.
extern const char* const g_szFormName[FORM_NAME_NUM];
extern const char* const g_szFormGroupName[FORM_GROUP_NUM];
extern const char* const g_szFormBigGroupName[FORM_BIG_GROUP_NUM];
// Text to index (-1 when absent) and index to text ("" for -1 or any index outside the table).
int GetFormID(const std::string& name);
int GetFormGroupID(const std::string& name);
int GetFormBigGroupID(const std::string& name);
std::string GetFormName(int nID);
std::string GetFormGroupName(int nID);
std::string GetFormBigGroupName(int nID);

class CForm {
public:
    CForm();
    // Reads one record up to its "</FORM>" line. 1 when a named record was completed; 0 at the end of the
    // file or after an error (logged), which ends the loading of the table. The record is changed only
    // when it completes.
    int Load(CDataTextReader& file);

    // Match score: the weight sum of the side's pieces on the board * 256 / TotalWeight.
    int GetScore(const CBoard& board, int side) const;
    int IsMatch(const CBoard& board, int side) const;  // 1 above FORM_MATCH_SCORE
    // Weight sum of the side's board pieces (promoted pieces count with their base kind).
    int GetWeightSum(const CBoard& board, int side) const;

    void Dump() const;
    std::string GetDumpLine() const;

    int GetTotalWeight() const { return TotalWeight; }
    int GetFormID() const { return FormID; }
    const std::string& GetName() const { return Name; }
    int GetStartForm() const { return StartForm; }
    int GetBasePoint() const { return BasePoint; }
    int GetOuPos() const { return OU_POS; }
    int GetHishaPos() const { return HISHA_POS; }
    int GetAiteHishaPos() const { return AITE_HISHA_POS; }
    int GetOuEndPos() const { return OU_END_POS; }
    const std::string& GetNext() const { return Next; }
    const std::string& GetBigGroup() const { return BigGroup; }
    int GetBigGroupID() const { return BigGroupID; }
    const std::string& GetGroup() const { return Group; }
    int GetGroupID() const { return GroupID; }
    int GetWeight(int side, int kind, int pos) const { return Weight[side][kind][pos]; }

    std::int16_t Weight[2][KIND_NUM][BOARD_SIZE];
    int TotalWeight;
    int FormID;
    std::string Name;
    int StartForm;
    int BasePoint;
    int OU_POS;
    int HISHA_POS;
    int AITE_HISHA_POS;
    int OU_END_POS;
    std::string Next;
    std::string BigGroup;
    int BigGroupID;
    std::string Group;
    int GroupID;

private:
    int ReadGrid(const std::string& name, int kind, const std::string& grid);
};

class CFormTable {
public:
    // Loads GetExeDir() + "Data/Form.dat".
    CFormTable();
    // Loads the given file (the move-ordering analysis and tests build tables of their own).
    explicit CFormTable(const std::string& path);
    CFormTable(const CFormTable&) = delete;
    CFormTable& operator=(const CFormTable&) = delete;

    // The first loaded record of that name, or null.
    const CForm* Find(const std::string& name) const;
    // The random pick at the start of an even game: one step of the linear congruential generator and the
    // k-th StartForm formation (all of them for "" or "全戦型", else those of that big group). Null, without a
    // step, when no formation qualifies.
    const CForm* PickStartForm(const std::string& bigGroup) const;
    int GetFormNum() const { return m_nFormNum; }
    int GetStartFormNum() const { return m_nStartFormNum; }
    // Why the file was not read whole (not opened, or stopped at a cut or bad record, the records before it
    // kept), in words for the person using the program; empty when it was.
    const std::string& GetLoadError() const { return m_strLoadError; }
    const CForm& GetForm(int i) const { return m_Form[i]; }
    void Dump() const;

    int m_nFormNum;
    int m_nStartFormNum;
    CForm m_Form[FORM_MAX];

private:
    std::string m_strLoadError;
    void Load(const std::string& path);
};

// ---- Formation choice and the file adjustments shared with the formation term.
constexpr int FORM_NO_ROOK = -10000;  // the rook value of a side without a rook on the board

// The side's king file as steps towards the side's right-hand edge (file 1 for the first player, file 9
// for the second), clamped to -2..2; 0 when the side has no king on the board.
int FormKingFileStep(const CBoard& board, int side);
// The best of +weight (a rook on the nFiles files at the right-hand edge of `side`) or -weight (a rook
// elsewhere) over the rooks of `owner` on the board; FORM_NO_ROOK when `owner` has none there.
int FormRookFileValue(const CBoard& board, int owner, int side, int nFiles, int weight);

// The formation a side should build, from the requested strategy name ("全戦型", a big group, or a
// group or formation name); null for none. A random pick at the start of an even game steps the linear
// congruential generator once. Logs its reasoning.
const CForm* SelectForm(const CFormTable& table, const CBoard& board, int side, const std::string& name);
