// A search under a clock stops at the clock's maximum even in its first iteration, and still answers
// with a legal move. The late endgame below has a first iteration of several seconds (every root move
// is searched again under the opponent's mate threat); the clock here advances a fixed step at every
// reading, so where the search stops depends on its work only, not on the machine.
#include "threads_fixture.h"

#include "board/movegen.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// The opponent holds the bishop, a silver and pawns next to a dragon and a horse by the king.
const char kLateEndgame[] = "ln3g2l/k2+N5/1pr3sp1/p2gpp2p/1P1p3P1/P3P3P/2G2P3/2KG5/L3+b+rs1L b 2N3PS2psb 121";

std::atomic<std::int64_t> g_nSteppingMs{0};
std::atomic<std::int64_t> g_nStepMs{0};
std::int64_t SteppingCounter()
{
    return g_nSteppingMs.fetch_add(g_nStepMs.load()) + g_nStepMs.load();
}

bool IsAmongLegalMoves(CBoard board, const CSST& sst)
{
    CSST store[SST_LIST_MAX];
    CSSTBase legal(store, SST_LIST_MAX);
    GenLegalMoves(board, legal);
    return legal.Find(sst) >= 0;
}

// The late endgames of the fixture whose first iteration ran longest at one second a move.
std::vector<std::string> SlowPositions()
{
    std::vector<std::string> positions;
    std::ifstream in(TAVRINE_FIXTURES "/slow_first_iteration.sfen");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            positions.push_back(line);
    return positions;
}

class ClockLimitTest : public CThreadsFixture {
protected:
    // A game search at one second a move, on a clock that advances nStepMs at every reading, run in the
    // calling thread; the controller keeps the clock's figures for the checks.
    CSearchResult Think(const CBoard& board, int nStepMs)
    {
        CSearch& search = MakeSearch(1);
        g_nSteppingMs = 0;
        g_nStepMs = nStepMs;
        search.SetClock(&SteppingCounter, 1000);
        return m_pDoor->Run(Request(board, SEARCH_NORMAL_TSUME, LEVEL_SECONDS, 1.0, 0));
    }
};

TEST_F(ClockLimitTest, FirstIterationStopsAtTheClockMaximum)
{
    struct Case {
        const char* szName;
        int nStepMs;        // clock advance per reading
        bool bFirstMove;    // the time is up before the first root move is searched
    } const cases[] = {
        {"part of the root moves searched", 10, false},
        {"not one root move searched", 600, true},
    };
    const CBoard board = FromSfen(kLateEndgame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        const CSearchResult result = Think(board, c.nStepMs);
        const CSearch& search = *m_pController->Search();
        EXPECT_EQ(result.m_nResult, RESULT_MOVE);
        EXPECT_TRUE(IsAmongLegalMoves(board, result.m_sstBest));
        EXPECT_EQ(result.m_nIteration, 1) << "the first iteration ran on past the clock";
        EXPECT_EQ(search.m_bTimeOut.load(), 1);
        EXPECT_EQ(m_log.Contains("1手目でタイムアウト"), c.bFirstMove);
        // The search ends within a few clock readings of its maximum.
        EXPECT_NEAR(search.m_dTimeLimitMax, 1.0, 1e-9);
        EXPECT_LE(result.m_dSeconds, 1.0 + 12 * c.nStepMs / 1000.0);
    }
}

// Every slow endgame of the fixture answers with a legal move within the clock's maximum.
TEST_F(ClockLimitTest, SlowEndgamesKeepTheClock)
{
    const std::vector<std::string> positions = SlowPositions();
    ASSERT_GE(positions.size(), 10u);
    for (const std::string& sfen : positions) {
        SCOPED_TRACE(sfen);
        const CBoard board = FromSfen(sfen);
        const CSearchResult result = Think(board, 20);
        EXPECT_EQ(result.m_nResult, RESULT_MOVE);
        EXPECT_TRUE(IsAmongLegalMoves(board, result.m_sstBest));
        EXPECT_LE(result.m_dSeconds, 1.0 + 12 * 0.02);
    }
}

}  // namespace

namespace {

// A level with no clock of its own (a fixed level, the base level) under a network game's clock: the
// search ends at that clock and still answers with a legal move.
TEST_F(ClockLimitTest, TheCallersClockStopsEveryLevel)
{
    const CBoard board = FromSfen(kLateEndgame);
    for (const int nLevel : {40, int(LEVEL_BASE), int(LEVEL_2HOUR)}) {
        SCOPED_TRACE(nLevel);
        CSearch& search = MakeSearch(1);
        g_nSteppingMs = 0;
        g_nStepMs = 10;
        search.SetClock(&SteppingCounter, 1000);
        CSearchRequest request = Request(board, SEARCH_NORMAL_TSUME, nLevel, 0, 0);
        request.m_dMaxSeconds = 1.0;
        const CSearchResult result = m_pDoor->Run(request);
        EXPECT_EQ(result.m_nResult, RESULT_MOVE);
        EXPECT_TRUE(IsAmongLegalMoves(board, result.m_sstBest));
        EXPECT_LE(result.m_dSeconds, 1.0 + 12 * 0.01);
    }
}

}  // namespace
