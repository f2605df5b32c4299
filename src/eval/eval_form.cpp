// The formation term of the static evaluation: the match score of the side's pieces against its chosen
// formation, with the king's file and the rooks' files that the formation asks for.
#include "eval/form.h"

namespace {

// A rook value this low means no rook to judge (the side has none on the board, or only a penalty so
// large that the formation's rook weight is taken as no guide).
constexpr int ROOK_VALUE_FLOOR = -1000;

}  // namespace

int CBoard::EvalForm(int side, const CForm* pForm) const
{
    if (pForm == nullptr)
        return 0;
    int score = pForm->GetScore(*this, side);
    score += FormKingFileStep(*this, side) * pForm->GetOuPos() * 6;
    const int rook = FormRookFileValue(*this, side, side, 3, pForm->GetHishaPos() * 16);
    if (rook > ROOK_VALUE_FLOOR)
        score += rook;
    return score;
}
