/*
 * Turns the per-phase counters of the move-ordering analysis into the report's summary lines.
 * AddPosition updates the counters for one position of one phase. SummaryLines reads all three
 * phases and prints one column per phase in the order opening, middle game, endgame. That order is
 * not the enum's order, so columns go through kReportOrder. An average with nothing to divide by
 * becomes an empty optional and is printed as "-".
 */
#include "tools/move_order_stats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace {

using Average = std::optional<double>;

// Column i of the report shows phase kReportOrder[i], because the enum numbers the endgame 1 and
// the middle game 2.
constexpr std::array<int, CMoveOrderStats::PHASE_NUM> kReportOrder = {
    CMoveOrderStats::PHASE_OPENING, CMoveOrderStats::PHASE_MIDDLE, CMoveOrderStats::PHASE_ENDGAME};

// A count of zero or less gives no average rather than a division by zero.
Average Ratio(double dSum, std::int64_t nCount)
{
    if (nCount <= 0)
        return std::nullopt;
    return dSum / static_cast<double>(nCount);
}

// One value of an average line: the number in the report's width, or "-" in that width.
std::string Field(const Average& value, const char* szFormat)
{
    // The dash is padded to six characters, the width of the "%6.3f" and "%6.2f" fields, so the
    // columns stay aligned.
    if (!value)
        return "     -";
    char text[64];
    std::snprintf(text, sizeof(text), szFormat, *value);
    return text;
}

std::string AverageLine(const char* szLabel, const std::array<Average, 3>& values, const char* szFormat)
{
    return szLabel + Field(values[0], szFormat) + "     " + Field(values[1], szFormat) + "     " +
           Field(values[2], szFormat) + "\r\n";
}

// The averages of one phase as the report gives them.
struct CPhaseAverages {
    Average m_Place;
    Average m_All;
    Average m_Top;
    Average m_Played;
    Average m_Overall;
};

CPhaseAverages AveragesOf(const CMoveOrderPhase& phase)
{
    CPhaseAverages a;
    double dPlaceSum = 0;
    // Row r counts as place r + 1, so the last row weighs every later place as 81. For example, 3
    // positions at place 1 and 1 at place 2 give (3 + 2) / 4 = 1.25.
    for (std::size_t r = 0; r < phase.m_nPlace.size(); r++)
        dPlaceSum += static_cast<double>(r + 1) * static_cast<double>(phase.m_nPlace[r]);
    a.m_Place = Ratio(dPlaceSum, phase.m_nPositions);
    a.m_All = Ratio(static_cast<double>(phase.m_nAllSum), phase.m_nAllCount);
    a.m_Top = Ratio(static_cast<double>(phase.m_nTopSum), phase.m_nTopCount);
    a.m_Played = Ratio(static_cast<double>(phase.m_nPlayedSum), phase.m_nPositions);
    // Example: an average place of 2, a played average of 10 and a top average of 20 give (10 - 2)
    // * 15 + (10 - 20) * 1.2 = 108.
    if (a.m_Place && a.m_Top && a.m_Played)
        a.m_Overall = (10 - *a.m_Place) * 15 + (*a.m_Played - *a.m_Top) * 1.2;
    return a;
}

}  // namespace

// Every phase gets PLACE_ROWS zeroed rows up front, because AddPosition and SummaryLines index the
// rows without a size check.
CMoveOrderStats::CMoveOrderStats() : m_Phase(PHASE_NUM)
{
    for (CMoveOrderPhase& phase : m_Phase)
        phase.m_nPlace.assign(PLACE_ROWS, 0);
}

int CMoveOrderStats::Clamp(int nScore)
{
    return std::clamp(nScore, -SCORE_LIMIT, SCORE_LIMIT);
}

bool CMoveOrderStats::AddPosition(int nPhase, std::span<const int> scores, int nPlayed)
{
    if (nPhase < 0 || nPhase >= PHASE_NUM)
        return false;
    CMoveOrderPhase& phase = m_Phase[nPhase];
    // Only a place inside the list has a score to read; -1 or a place past the end means the
    // played move is not in the list.
    const bool bListed = nPlayed >= 0 && static_cast<std::size_t>(nPlayed) < scores.size();
    phase.m_nPositions++;
    // A place beyond the rows folds into the last one. For example, place 100 is counted in row
    // 80.
    if (bListed)
        phase.m_nPlace[std::min(nPlayed, PLACE_ROWS - 1)]++;
    else if (scores.size() > static_cast<std::size_t>(PLACE_ROWS))
        phase.m_nPlace[PLACE_ROWS - 1]++;  // not among the places the rows show
    for (const int nScore : scores)
        phase.m_nAllSum += Clamp(nScore);
    phase.m_nAllCount += static_cast<std::int64_t>(scores.size());
    const std::size_t nTop = std::min<std::size_t>(scores.size(), TOP_MOVES);
    for (std::size_t i = 0; i < nTop; i++)
        phase.m_nTopSum += Clamp(scores[i]);
    phase.m_nTopCount += static_cast<std::int64_t>(nTop);
    // An unlisted played move has added its list to the sums but adds no played score, and it is
    // never reported as missed.
    if (!bListed)
        return false;
    // Example: a score of -30 stays -30, which is below -20, so the position is missed; a score of
    // -60 clamps to -50.
    const int nPlayedScore = Clamp(scores[nPlayed]);
    phase.m_nPlayedSum += nPlayedScore;
    return nPlayedScore < MISSED_BELOW;
}

std::vector<std::string> CMoveOrderStats::SummaryLines(double dSeconds) const
{
    std::vector<std::string> lines;
    lines.push_back("順位\t序盤\t中盤\t終盤\r\n");
    for (int r = 0; r < PLACE_ROWS; r++) {
        double dShare[3];
        for (int i = 0; i < PHASE_NUM; i++) {
            const CMoveOrderPhase& phase = m_Phase[kReportOrder[i]];
            // A phase without positions holds no share of any place.
            dShare[i] = phase.m_nPositions > 0
                            ? static_cast<double>(phase.m_nPlace[r]) * 100 / static_cast<double>(phase.m_nPositions)
                            : 0.0;
        }
        char text[128];
        std::snprintf(text, sizeof(text), "%3d  %4.1f%%   %4.1f%%   %4.1f%%\r\n", r + 1, dShare[0], dShare[1],
                      dShare[2]);
        lines.push_back(text);
    }
    std::array<CPhaseAverages, 3> a;
    for (int i = 0; i < PHASE_NUM; i++)
        a[i] = AveragesOf(m_Phase[kReportOrder[i]]);
    // Picks the same average from each of the three phases for one report line.
    auto column = [&a](Average CPhaseAverages::*pField) {
        return std::array<Average, 3>{a[0].*pField, a[1].*pField, a[2].*pField};
    };
    lines.push_back(AverageLine("平均順位   ", column(&CPhaseAverages::m_Place), "%6.3f"));
    lines.push_back(AverageLine("評価平均   ", column(&CPhaseAverages::m_All), "%6.2f"));
    lines.push_back(AverageLine("上位平均   ", column(&CPhaseAverages::m_Top), "%6.2f"));
    lines.push_back(AverageLine("最善手平均 ", column(&CPhaseAverages::m_Played), "%6.2f"));
    lines.push_back(AverageLine("総合評価   ", column(&CPhaseAverages::m_Overall), "%6.2f"));
    char text[64];
    std::snprintf(text, sizeof(text), "処理時間 : %.1f秒\r\n", dSeconds);
    lines.push_back(text);
    return lines;
}
