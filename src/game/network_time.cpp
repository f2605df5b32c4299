// The engine's thinking time in a network game: never more than the server's clock leaves it, whatever
// level was chosen.
#include <algorithm>

#include "game/game_flow.h"
#include "game/net_host.h"
#include "protocol/net_protocol.h"
#include "records/tavrine_doc.h"

namespace {

constexpr double LINK_MARGIN_SECONDS = 2.0;  // the link both ways and the server's rounding up
constexpr double MAIN_TIME_SHARE = 20;       // a move may take this part of the main time left
constexpr double LEAST_SECONDS = 0.1;        // a move is always searched this long at least
// A move is never searched longer than this, however long a server's rule: the search's limits (its
// leaf counts among them) are sized for no more.
constexpr double MOST_SECONDS = 3 * 3600.0;

}  // namespace

double NetworkThinkingBound(const SNetTimeRule& rule, double dTimeLeft)
{
    const double dLeft = std::max(0.0, dTimeLeft);
    // The most this move can take with its answer still in time, and a share of what is left that keeps
    // time for the moves to come; the increment is credited only once the move is made.
    const double dInTime = dLeft + rule.dByoyomi - LINK_MARGIN_SECONDS;
    const double dPlanned = std::max(0.0, dLeft - LINK_MARGIN_SECONDS) / MAIN_TIME_SHARE + rule.dByoyomi +
                            rule.dIncrement - (rule.dByoyomi > 0 ? LINK_MARGIN_SECONDS : 0.0);
    return std::clamp(std::min(dInTime, dPlanned), LEAST_SECONDS, MOST_SECONDS);
}

double CGameFlow::NetworkThinkingCap(int nSide) const
{
    const bool bClient = m_Doc.m_nPlayerKind[0] == PLAYER_TCP_CLIENT || m_Doc.m_nPlayerKind[1] == PLAYER_TCP_CLIENT;
    if (!bClient || m_Doc.m_nTcpState != TCP_STATE_GAME)
        return 0;
    const SNetTimeRule rule = m_pProtocol->TimeRule(nSide);
    if (!rule.bGiven)
        return 0;
    // The server's clock: the main time and the increments of the moves made, less the time it counted,
    // or the record's total when that is more (a move the server gave no time keeps the own measure).
    int nOwnMoves = 0;
    const int nFirstSide = m_Doc.m_StartBoard.m_nSide & 1;
    for (int i = 0; i < m_Doc.m_nCurrentMove && i < m_Doc.m_Kifu.m_nSize; i++)
        if (((nFirstSide + i) & 1) == nSide)
            nOwnMoves++;
    const double dUsed = std::max(m_pProtocol->ServerSeconds(nSide), static_cast<double>(m_Doc.m_nTotalTime[nSide]));
    const double dLeft = rule.dTotal + rule.dIncrement * nOwnMoves - dUsed;
    return NetworkThinkingBound(rule, dLeft);
}
