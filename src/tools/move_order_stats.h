// The counters of the move-ordering analysis and its summary: per game phase, at which place of the
// ordered move list the played move stood, and averages of the ordering scores of all moves, of the first
// moves of the lists and of the played moves. Every position of a record counts in its phase, also one
// whose played move is not in the list (a resignation or other special entry): its list goes into the
// sums, and in a list longer than the place rows it counts in the last row.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The counters of one phase. Sums are kept in 64 bits: a large collection of records would wrap 32.
struct CMoveOrderPhase {
    std::int64_t m_nPositions = 0;
    std::vector<std::int64_t> m_nPlace;  // [r]: played move at place r + 1 (the last row: that place or later)
    std::int64_t m_nAllSum = 0;          // clamped scores of every listed move
    std::int64_t m_nAllCount = 0;
    std::int64_t m_nPlayedSum = 0;       // clamped scores of the played moves
    std::int64_t m_nTopSum = 0;          // clamped scores of the first moves of each list
    std::int64_t m_nTopCount = 0;
};

class CMoveOrderStats {
public:
    static constexpr int PLACE_ROWS = 81;
    static constexpr int TOP_MOVES = 20;     // first moves of a list that make its top average
    static constexpr int SCORE_LIMIT = 50;   // scores are clamped to -50..50
    static constexpr int MISSED_BELOW = -20; // a played move clamped below this is a missed position
    // Phases as the board's progress gives them; the report lists opening, middle game, endgame.
    enum { PHASE_OPENING = 0, PHASE_ENDGAME = 1, PHASE_MIDDLE = 2, PHASE_NUM = 3 };

    CMoveOrderStats();

    static int Clamp(int nScore);
    // One position: its phase, the ordering scores of its ordered list (unclamped), and the place of the
    // played move in that list from 0 (-1, or any place outside the list: not in it). A phase out of range
    // counts nothing. True when the played move is in the list and a missed one (clamped below MISSED_BELOW).
    bool AddPosition(int nPhase, std::span<const int> scores, int nPlayed);

    const CMoveOrderPhase& Phase(int nPhase) const { return m_Phase[nPhase]; }
    // The summary of the report, each line ending in CR LF: the header, the place rows, the averages and
    // the run's seconds. An average of a phase without the positions or moves it divides by prints "-".
    std::vector<std::string> SummaryLines(double dSeconds) const;

private:
    std::vector<CMoveOrderPhase> m_Phase;
};
