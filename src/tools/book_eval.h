// The book evaluation: every book move with flag 2 (registered from whole games) that has no evaluation
// yet gets one from a short engine search of the position after it. The targets are collected from the
// start position in pre-order as packed positions, then searched one after another in the calling thread;
// each finished search stores score / 10 (truncated, limited to -120..120) in its book move. The log goes
// to the shared log, progress and the caller's stop through CToolRun. The book changes in memory only: the
// caller saves it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "opening/book.h"
#include "search/search.h"
#include "tools/tool_search.h"

struct CBookEvalSettings {
    int m_nLevel = LEVEL_SECONDS;  // LEVEL_SECONDS with m_dSeconds, or a fixed level
    double m_dSeconds = 3.0;
};

// What the caller lets the evaluation do besides logging. Every hook may be left empty.
struct CBookEvalHooks {
    std::function<double()> m_fnSeconds;                  // a steady clock in seconds; empty: the system's
    std::function<void(const std::string&)> m_fnMessage;  // the end message, to be confirmed (OK)
};

// One target: the position after the move, packed, and the move that receives the evaluation.
struct CBookEvalTarget {
    std::array<std::uint8_t, 2 + 2 * KOMA_MAX> m_Packed{};
    CBookMove* m_pMove = nullptr;
};

struct CBookEvalTally {
    int m_nTargets = 0;
    int m_nDone = 0;             // evaluations stored
    bool m_bWholeTree = false;   // the collection walked the whole book
    bool m_bStopped = false;
};

class CBookEval {
public:
    static constexpr int EVAL_LIMIT = 120;

    // The caller stops a run by raising the stop flag of run and calling search.Stop(); what was stored
    // stays, and nothing more is stored.
    CBookEval(CBook& book, IToolSearch& search, const CBookEvalSettings& settings = {},
              const CBookEvalHooks& hooks = {}, const CToolRun& run = {});

    // Collects the targets (logging their count), then searches them in order.
    const CBookEvalTally& Run();
    // The targets of the book: flag-2 moves not yet evaluated, in pre-order from the start position.
    // False when the walk stopped at a move that does not convert; the targets found so far are kept.
    bool CollectTargets();
    const std::vector<CBookEvalTarget>& Targets() const { return m_Targets; }
    const CBookEvalTally& Tally() const { return m_Tally; }
    CSearchRequest MakeRequest(const CBoard& board) const;

private:
    bool EvaluateTarget(const CBookEvalTarget& target, double dStart);
    double Seconds() const;

    CBook& m_Book;
    IToolSearch& m_Search;
    CBookEvalSettings m_Settings;
    CBookEvalHooks m_Hooks;
    CToolRun m_Run;
    std::vector<CBookEvalTarget> m_Targets;
    CBookEvalTally m_Tally;
};

// The evaluation of a search score: / 10 truncated toward zero, limited to -120..120.
int BookEvalScore(int nScore);
// Whole seconds as hours and minutes, "h:mm".
std::string BookEvalTimeText(int nSeconds);
// The progress line of a stored evaluation (without its line end).
std::string BookEvalProgressText(int nEval, int nDone, int nCount, int nElapsed);
