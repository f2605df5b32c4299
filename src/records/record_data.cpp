/*
 * Gives a position's comment with an empty fallback, and resets a record to an even-game start.
 */
#include "records/record_data.h"

const std::string& CRecordData::Comment(int k) const
{
    // A function-local static, so the returned reference stays valid after the call.
    static const std::string s_strEmpty;
    return k >= 0 && k < static_cast<int>(m_strComment.size()) ? m_strComment[k] : s_strEmpty;
}

void CRecordData::Reset()
{
    *this = CRecordData{};
    // The value-initialised record's board is set up separately, so the start is the even game and
    // not an empty board.
    m_StartBoard.InitHirate();
}
