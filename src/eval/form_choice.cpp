// The choice of the formation a side should build: a random pick among the start formations at the
// beginning of an even game, otherwise the best score of every formation against the position, and
// the step to the following formation once the chosen one is built.
#include <cstdio>

#include "eval/form.h"
#include "platform/textwidth.h"
#include "shared/info_window.h"

namespace {

constexpr COLORREF ERROR_COLOUR = 0x000080;
constexpr int END_PHASE = 1;         // CBoard::m_nPhase of the end game
constexpr int MIN_FORM_SCORE = 50;   // a formation must be built beyond this (of 200) to be chosen
constexpr int MIN_TOTAL_SCORE = 80;  // ... and score beyond this in all
const char* const ANY_STRATEGY = "全戦型";
const char* const CLOSING_LINE = "------------------------\r\n";

void Log(const std::string& text, COLORREF colour = 0)
{
    OutputLog(text, colour, 0);
}

const CForm* NoForm()
{
    Log("選択戦型：なし\r\n");
    Log(CLOSING_LINE);
    return nullptr;
}

bool IsBigGroup(const std::string& name)
{
    return name == "居飛車" || name == "振り飛車";
}

// The big group a requested name belongs to, for the MATCH column.
std::string TargetBigGroup(const std::string& name)
{
    if (name == ANY_STRATEGY)
        return ANY_STRATEGY;
    if (name == "居飛車" || name == "矢倉" || name == "船囲い" || name == "居飛車穴熊" || name == "左美濃")
        return "居飛車";
    return "振り飛車";
}

// Column of a square in the frame of a side: 0 at the side's left-hand edge, 8 at its right-hand edge.
int OwnColumn(int side, int pos)
{
    return side == 0 ? PosCol(pos) : 8 - PosCol(pos);
}

// The start of an even game: a random formation of the start set, or the first start formation of the
// requested group. None (logged) when nothing qualifies.
const CForm* PickAtStart(const CFormTable& table, const std::string& name)
{
    if (name == ANY_STRATEGY || IsBigGroup(name)) {
        // No start formation of that kind leaves nothing to pick from (and the generator unstepped).
        const CForm* pForm = table.PickStartForm(name);
        return pForm != nullptr ? pForm : NoForm();
    }
    for (int i = 0; i < table.GetFormNum(); i++) {
        const CForm& form = table.GetForm(i);
        if (form.GetStartForm() && form.GetGroup() == name)
            return &form;
    }
    Log("指定された戦型が見つかりません[" + name + "]\r\n", ERROR_COLOUR);
    return NoForm();
}

// Later in the game: every formation scored against the side's position, the best one that is built far
// enough and scores high enough wins (the earlier one on a tie). None (logged) when none qualifies.
const CForm* PickByScore(const CFormTable& table, const CBoard& board, int side, const std::string& name)
{
    const std::string target = TargetBigGroup(name);
    const int kingStep = FormKingFileStep(board, side);
    const CForm* pBest = nullptr;
    int bestScore = FORM_NO_ROOK;
    for (int i = 0; i < table.GetFormNum(); i++) {
        const CForm& form = table.GetForm(i);
        const int formScore = form.GetScore(board, side) * 200 / 256;
        const int base = form.GetBasePoint();
        const int king = kingStep * form.GetOuPos() * 5;
        const int rook = FormRookFileValue(board, side, side, 3, form.GetHishaPos() * 10);
        const int opp = FormRookFileValue(board, side ^ 1, side, 5, form.GetAiteHishaPos() * 5);
        int match = 0;
        if (form.GetName() == name)
            match = 200;
        else if (form.GetGroup() == name)
            match = 180;
        else if (form.GetBigGroup() == target)
            match = IsBigGroup(name) ? 200 : 100;
        const int score = formScore + base + king + (rook > FORM_NO_ROOK ? rook : 0) +
                          (opp > FORM_NO_ROOK ? opp : 0) + match;
        char row[96];
        std::snprintf(row, sizeof row, " %5d %5d %5d %5d %5d %5d %5d\r\n", score, formScore, base, king, rook, opp,
                      match);
        Log(PadLeft(form.GetName(), 13) + row);
        if (formScore > MIN_FORM_SCORE && score > MIN_TOTAL_SCORE && score > bestScore) {
            pBest = &form;
            bestScore = score;
        }
    }
    return pBest != nullptr ? pBest : NoForm();
}

}  // namespace

int FormKingFileStep(const CBoard& board, int side)
{
    const CKoma* pOu = board.GetOu(side);
    if (pOu == nullptr || !IsBoardSquare(pOu->m_nPos))
        return 0;
    const int step = OwnColumn(side, pOu->m_nPos) - 4;
    return step < -2 ? -2 : step > 2 ? 2 : step;
}

int FormRookFileValue(const CBoard& board, int owner, int side, int nFiles, int weight)
{
    int best = FORM_NO_ROOK;
    const int top = board.m_nKindTop[KIND_HI];
    const int end = top + board.m_nKindNum[KIND_HI];
    for (int i = top; i < end && i < board.m_nKomaNum && i < KOMA_MAX; i++) {
        const CKoma& koma = board.m_Koma[i];
        if (koma.m_nOwner != owner || !IsBoardSquare(koma.m_nPos))
            continue;
        const int value = OwnColumn(side, koma.m_nPos) >= 9 - nFiles ? weight : -weight;
        if (value > best)
            best = value;
    }
    return best;
}

const CForm* SelectForm(const CFormTable& table, const CBoard& board, int side, const std::string& name)
{
    const char* const sideName = side == 0 ? "先手" : "後手";
    Log(std::string("戦型選択  [") + sideName + "] 指定戦型：" + name + "  ------------------\r\n");
    Log("        NAME   SCORE FORM  BASE 王位置 飛車 相手飛 MATCH\r\n");
    const CKoma* pOu = board.GetOu(side);
    if (pOu == nullptr || !IsBoardSquare(pOu->m_nPos)) {
        Log("玉がない\r\n\r\n");
        return nullptr;
    }
    if (table.GetFormNum() == 0)
        return nullptr;
    const bool bEvenStart = board.m_bHirateStart && board.m_nTesu <= 1;
    const CForm* pForm = bEvenStart ? PickAtStart(table, name) : PickByScore(table, board, side, name);
    if (pForm == nullptr)
        return nullptr;
    // A formation already built gives way to the one that follows it (one step only).
    if (board.m_nPhase != END_PHASE && pForm->IsMatch(board, side)) {
        Log("[" + pForm->GetName() + "]" + sideName + "の囲い終了\r\n");
        if (!pForm->GetNext().empty()) {
            pForm = table.Find(pForm->GetNext());
            if (pForm == nullptr)
                return NoForm();
        }
    }
    Log("選択戦型：" + pForm->GetName() + "\r\n");
    Log(CLOSING_LINE);
    return pForm;
}
