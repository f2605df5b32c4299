// The book evaluation on a small book built by each test: which moves become targets and in what order,
// the scores stored, the log lines with an injected clock, a stop, a book with nothing to evaluate, and a
// move that does not convert.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "../eval/log_capture.h"
#include "book_test_util.h"
#include "tools/book_eval.h"

namespace {

// Answers each search with the next score, the clock moving on by a fixed step.
class CScriptedBookSearch : public IToolSearch {
public:
    // Keeps a reference to the fixture's clock, so every search advances the same clock that the
    // hooks' m_fnSeconds reads, including across the two CBookEval runs of one test.
    CScriptedBookSearch(double& dClock, std::vector<int> scores) : m_dClock(dClock), m_Scores(std::move(scores)) {}

    // Records the request and answers with the next scripted score. n is the count after the push,
    // so the first search takes m_Scores[0]; searches beyond the list score 0. The during-run hook
    // runs before the clock moves, and then the clock moves on by 100 seconds.
    CSearchResult Run(const CSearchRequest& request) override
    {
        m_Requests.push_back(request);
        CSearchResult result;
        const std::size_t n = m_Requests.size();
        // The score is narrowed to int16, so scripted values must fit that range, as 32767 and
        // -32768 do in the format test.
        result.m_sstBest.m_nScore = static_cast<std::int16_t>(n <= m_Scores.size() ? m_Scores[n - 1] : 0);
        result.m_nResult = RESULT_MOVE;
        // Lets a test act as if it were in the middle of search n, by raising the caller's stop
        // flag or marking the result stopped.
        if (m_fnDuringRun)
            m_fnDuringRun(n, result);
        // With three targets, elapsed time is 100, 200 and 300 seconds after each search. The
        // expected log lines show these as 0:01, 0:03 and 0:05, with the remaining 200, 100 and 0
        // seconds shown as 0:03, 0:01 and 0:00.
        m_dClock += 100;
        return result;
    }
    // Does nothing: stops are modelled only through m_fnDuringRun.
    void Stop() override {}

    // Copies of each request, in the order the evaluator asked for them, so tests can compare each
    // one with the position after its line.
    std::vector<CSearchRequest> m_Requests;
    std::function<void(std::size_t, CSearchResult&)> m_fnDuringRun;

private:
    // The clock belongs to the test and must outlive the search.
    double& m_dClock;
    std::vector<int> m_Scores;
};

// Each test gets a fresh even-game book from StartEvenBook. The hash key table is initialised once
// for the suite, before any board is built.
class BookEvalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHashKeyTable(); }

    BookEvalTest() { EXPECT_TRUE(StartEvenBook(m_Book)); }

    // Adds a move after a line from the start, with its flag and evaluation.
    CBookMove* Add(const std::string& before, const std::string& usi, int nFlag, int nEval = CBookMove::NOT_EVALUATED)
    {
        // The move must be new, so its score is still NOT_EVALUATED before the given value is
        // written. The value is narrowed to int8.
        CBookMove* pMove = AddBookMove(m_Book, before, usi, nFlag);
        EXPECT_NE(pMove, nullptr) << before << " | " << usi;
        if (pMove != nullptr) {
            EXPECT_EQ(pMove->m_nEvalScore, CBookMove::NOT_EVALUATED);
            pMove->m_nEvalScore = static_cast<std::int8_t>(nEval);
        }
        return pMove;
    }

    // The tree of most tests: targets A, B (a flag-2 move below a flag-1 move) and C, in that pre-order.
    void BuildTree()
    {
        // Flag 2 marks a target, 1 a preferred move and 0 a bad move. The flag-2 move 8c8d is
        // already scored 5, so it is no target. B lies under a preferred move and C under a bad
        // one, yet both are still targets.
        m_pA = Add("", "7g7f", 2);
        m_pPreferred = Add("7g7f", "3c3d", 1);
        m_pB = Add("7g7f 3c3d", "2g2f", 2);
        m_pEvaluated = Add("7g7f", "8c8d", 2, 5);
        m_pBad = Add("", "2g2f", 0);
        m_pC = Add("2g2f", "8c8d", 2);
    }

    // Injects the fake clock and collects message boxes. Log lines reach m_Log instead.
    CBookEvalHooks Hooks()
    {
        CBookEvalHooks hooks;
        hooks.m_fnSeconds = [this] { return m_dClock; };
        hooks.m_fnMessage = [this](const std::string& text) { m_Messages.push_back(text); };
        return hooks;
    }

    CLogCapture m_Log;
    CBook m_Book;
    double m_dClock = 1000;
    std::vector<std::string> m_Messages;
    CBookMove* m_pA = nullptr;
    CBookMove* m_pB = nullptr;
    CBookMove* m_pC = nullptr;
    CBookMove* m_pPreferred = nullptr;
    CBookMove* m_pEvaluated = nullptr;
    CBookMove* m_pBad = nullptr;
};

}  // namespace

// The rows fit division by ten truncated toward zero and held to ±120: -19 gives -1, 5 gives 0,
// and 1234 gives 123, held to 120. Times are hours:minutes with seconds dropped: 3725 gives 1:02.
TEST(BookEvalFormat, ScoresAndTimes)
{
    struct Row {
        int nScore;
        int nEval;
    };
    for (const Row& row : {Row{1234, 120}, Row{-1205, -120}, Row{-19, -1}, Row{5, 0}, Row{1209, 120}, Row{-1219, -120},
                           Row{0, 0}, Row{32767, 120}, Row{-32768, -120}})
        EXPECT_EQ(BookEvalScore(row.nScore), row.nEval) << row.nScore;

    struct TimeRow {
        int nSeconds;
        const char* szText;
    };
    for (const TimeRow& row : {TimeRow{3725, "1:02"}, TimeRow{0, "0:00"}, TimeRow{59, "0:00"}, TimeRow{36000, "10:00"}})
        EXPECT_EQ(BookEvalTimeText(row.nSeconds), row.szText) << row.nSeconds;
}

TEST_F(BookEvalTest, TargetsInPreOrderAreSearchedAndStored)
{
    BuildTree();
    // The alias lets both evaluations below share one advancing clock.
    double& dClock = m_dClock;
    CScriptedBookSearch search(dClock, {1234, -19, 5});
    std::vector<std::string> progress;
    CToolRun run;
    run.fnProgress = [&](int nDone, int nTotal, const std::string& text) {
        progress.push_back(std::to_string(nDone) + "/" + std::to_string(nTotal) + " " + text);
    };
    // Default settings: a timed search of 3 seconds per target.
    CBookEval eval(m_Book, search, {}, Hooks(), run);
    const CBookEvalTally& tally = eval.Run();

    EXPECT_TRUE(tally.m_bWholeTree);
    EXPECT_EQ(tally.m_nTargets, 3);
    EXPECT_EQ(tally.m_nDone, 3);
    EXPECT_FALSE(tally.m_bStopped);
    // Each search is of the position after its move, with the tool's request.
    const char* const lines[] = {"7g7f", "7g7f 3c3d 2g2f", "2g2f 8c8d"};
    ASSERT_EQ(search.m_Requests.size(), 3u);
    for (int i = 0; i < 3; i++) {
        const CSearchRequest& request = search.m_Requests[i];
        EXPECT_EQ(request.m_Board.m_nHash, BoardAfter(m_Book, lines[i]).m_nHash) << lines[i];
        EXPECT_EQ(request.m_Board.m_nSide, BoardAfter(m_Book, lines[i]).m_nSide) << lines[i];
        EXPECT_EQ(request.m_Board.MochigomaPack, BoardAfter(m_Book, lines[i]).MochigomaPack) << lines[i];
        EXPECT_EQ(request.m_nKind, SEARCH_NORMAL);
        EXPECT_EQ(request.m_nLevel, LEVEL_SECONDS);
        EXPECT_DOUBLE_EQ(request.m_dSeconds, 3.0);
        EXPECT_EQ(request.m_bUseBook, 0);
        EXPECT_EQ(request.m_bBookSearch, 0);
        EXPECT_FALSE(request.m_StartBoard.has_value());
        EXPECT_EQ(request.m_strForm[0], "全戦型");
        EXPECT_EQ(request.m_strForm[1], "全戦型");
    }
    // Scores 1234, -19 and 5 are stored as 120, -1 and 0 through the same mapping as
    // BookEvalScore.
    EXPECT_EQ(m_pA->m_nEvalScore, 120);
    EXPECT_EQ(m_pB->m_nEvalScore, -1);
    EXPECT_EQ(m_pC->m_nEvalScore, 0);
    EXPECT_EQ(m_pPreferred->m_nEvalScore, CBookMove::NOT_EVALUATED);
    EXPECT_EQ(m_pBad->m_nEvalScore, CBookMove::NOT_EVALUATED);
    EXPECT_EQ(m_pEvaluated->m_nEvalScore, 5);

    const std::string log = m_Log.Text();
    EXPECT_NE(log.find("定跡評価の対照抽出しました 対照件数:3\r\n"), std::string::npos);
    EXPECT_NE(log.find("定跡評価値:120  1/3(33%)  経過 0:01  残り 0:03\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("定跡評価値:-1  2/3(66%)  経過 0:03  残り 0:01\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("定跡評価値:0  3/3(100%)  経過 0:05  残り 0:00\r\n"), std::string::npos) << log;
    const std::string end = "定跡の評価が終了しました。定跡を保存して、Tavrineを再起動して下さい。";
    EXPECT_NE(log.find(end + "\r\n"), std::string::npos);
    EXPECT_EQ(m_Messages, std::vector<std::string>{end});
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[2], "3/3 定跡評価値:0  3/3(100%)  経過 0:05  残り 0:00");

    // A second run finds nothing left to evaluate.
    CScriptedBookSearch again(dClock, {});
    CBookEval second(m_Book, again, {}, Hooks());
    EXPECT_EQ(second.Run().m_nTargets, 0);
    EXPECT_TRUE(again.m_Requests.empty());
}

TEST_F(BookEvalTest, NothingToEvaluateStartsNoSearch)
{
    // The only flag-2 move is already evaluated, and the flag-1 move is not a target.
    Add("", "7g7f", 2, 3);
    Add("7g7f", "3c3d", 1);
    CScriptedBookSearch search(m_dClock, {});
    CBookEval eval(m_Book, search, {}, Hooks());
    const CBookEvalTally& tally = eval.Run();
    EXPECT_EQ(tally.m_nTargets, 0);
    EXPECT_EQ(tally.m_nDone, 0);
    EXPECT_TRUE(search.m_Requests.empty());
    EXPECT_TRUE(m_Log.Contains("定跡評価の対照抽出しました 対照件数:0\r\n"));
    EXPECT_FALSE(m_Log.Contains("定跡評価値"));
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(BookEvalTest, StopKeepsWhatWasStoredAndStoresNothingMore)
{
    BuildTree();
    // The stop flag is read by the evaluator through run.pStop.
    std::atomic<bool> bStop{false};
    CToolRun run;
    run.pStop = &bStop;
    // The second search is stopped: by the caller's flag raised during it, or reported by the search.
    for (const bool bFlag : {true, false}) {
        SCOPED_TRACE(bFlag ? "stop flag" : "stopped search");
        bStop = false;
        // The same book serves both passes, so the targets are reset before each one.
        m_pA->m_nEvalScore = m_pB->m_nEvalScore = m_pC->m_nEvalScore = CBookMove::NOT_EVALUATED;
        CScriptedBookSearch search(m_dClock, {300, 400, 500});
        search.m_fnDuringRun = [&](std::size_t n, CSearchResult& result) {
            if (n != 2)
                return;
            if (bFlag)
                bStop = true;
            else
                result.m_bStopped = 1;
        };
        CBookEval eval(m_Book, search, {}, Hooks(), run);
        const CBookEvalTally& tally = eval.Run();
        EXPECT_TRUE(tally.m_bStopped);
        EXPECT_EQ(tally.m_nDone, 1);
        EXPECT_EQ(search.m_Requests.size(), 2u);
        // Only the first result is kept: 300 becomes 30. The stopped second search's 400 is not
        // stored, and C is never searched.
        EXPECT_EQ(m_pA->m_nEvalScore, 30);
        EXPECT_EQ(m_pB->m_nEvalScore, CBookMove::NOT_EVALUATED);
        EXPECT_EQ(m_pC->m_nEvalScore, CBookMove::NOT_EVALUATED);
        EXPECT_TRUE(m_Messages.empty());
    }
    // Counted over both passes: one stop banner each.
    EXPECT_EQ(m_Log.Count("■■ 停止しました\r\n"), 2);
    EXPECT_FALSE(m_Log.Contains("定跡の評価が終了しました"));
}

TEST_F(BookEvalTest, AMoveThatDoesNotConvertEndsTheCollection)
{
    BuildTree();
    // The root's second move now names a square without a pawn: the walk stops there, after A and B.
    m_pBad->m_nFrom = m_pBad->m_nTo;
    CScriptedBookSearch search(m_dClock, {10, 20});
    CBookEval eval(m_Book, search, {}, Hooks());
    const CBookEvalTally& tally = eval.Run();
    EXPECT_FALSE(tally.m_bWholeTree);
    EXPECT_EQ(tally.m_nTargets, 2);
    EXPECT_EQ(tally.m_nDone, 2);
    EXPECT_EQ(m_pA->m_nEvalScore, 1);
    EXPECT_EQ(m_pB->m_nEvalScore, 2);
    EXPECT_EQ(m_pC->m_nEvalScore, CBookMove::NOT_EVALUATED);
    EXPECT_TRUE(m_Log.Contains("    SaveNode(): 指し手変換エラー\r\n"));
    EXPECT_TRUE(m_Log.Contains("定跡評価の対照抽出しました 対照件数:2\r\n"));
}

TEST_F(BookEvalTest, FixedLevelReplacesTheTimedSearch)
{
    Add("", "7g7f", 2);
    CScriptedBookSearch search(m_dClock, {-1205});
    CBookEvalSettings settings;
    // A fixed level replaces the timed search, so the request carries that level and 0 seconds.
    settings.m_nLevel = 1;
    CBookEval eval(m_Book, search, settings, Hooks());
    eval.Run();
    ASSERT_EQ(search.m_Requests.size(), 1u);
    EXPECT_EQ(search.m_Requests[0].m_nLevel, 1);
    EXPECT_DOUBLE_EQ(search.m_Requests[0].m_dSeconds, 0.0);
    // -1205 becomes -120 on the only root move.
    EXPECT_EQ(m_Book.m_pRoot->GetMove(0)->m_nEvalScore, -120);
}
