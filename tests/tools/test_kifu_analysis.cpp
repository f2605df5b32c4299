// Kifu analysis: the comment and marks of one analysed move as a table over the search's answers (the
// strict thresholds, the margin from the progress and its cap, the second player's loss, the cases without
// marks), and whole runs over a scripted search: special entries never searched, the person's comment
// lines kept on a second run, a stop keeping what was analysed, the start from a given position.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "../eval/log_capture.h"
#include "board/board.h"
#include "search/search_request.h"
#include "tools/kifu_analysis.h"

namespace {

CBoard Even()
{
    CBoard board{};
    EXPECT_TRUE(board.InitSFEN("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"));
    return board;
}

CSST Move(const std::string& usi, const CBoard& board)
{
    CSST sst{};
    EXPECT_TRUE(sst.SetFromUSI(usi, board)) << usi;
    return sst;
}

CBoard After(CBoard board, const std::string& usi)
{
    const CSST sst = Move(usi, board);
    CBoardUndo undo;
    undo.ClearLog();
    board.Move(sst, undo);
    return board;
}

CSST Resign(int nOwner)
{
    CSST sst{};
    sst.Clear();
    sst.m_nSrcOwner = static_cast<std::uint8_t>(nOwner);
    sst.m_nSrcPos = 255;
    sst.m_nGetIndex = 255;
    sst.m_nStatus = SST_RESIGN;
    return sst;
}

struct CAnswer {
    int nResult = RESULT_MOVE;
    bool bSame = true;   // the best move is the move played
    int nBest = 0;       // B
    int nPlayed = 0;     // P
    bool bGood = false;
    bool bBook = false;
    bool bOnly = false;
    int nTsumi = 0;
    std::string strBook;
};

// The search's result for a played move; the other move is a different best move.
CSearchResult Answer(const CAnswer& a, const CSST& played, const CSST& other)
{
    CSearchResult result;
    result.m_nResult = a.nResult;
    result.m_sstBest = a.bSame ? played : other;
    result.m_sstBest.m_nScore = static_cast<std::int16_t>(a.nBest);
    result.m_sstAnalyze = played;
    result.m_sstAnalyze.m_nResultScore = static_cast<std::int16_t>(a.nPlayed);
    result.m_bGoodMove = a.bGood;
    result.m_bBookMove = a.bBook;
    result.m_bOnlyMove = a.bOnly;
    result.m_nTsumi = a.nTsumi;
    result.m_strAnalyzeComment = a.strBook;
    return result;
}

}  // namespace

TEST(KifuAnalysisCompose, CommentAndMarksFollowTheSearchsAnswer)
{
    InitHashKeyTable();
    const CBoard first = Even();
    const CBoard second = After(first, "7g7f");
    const struct Row {
        int nSide;
        int nProgress;
        CAnswer answer;
        const char* szComment;  // after the person's lines
        const char* szSuffix;   // null: the record-list line stays
    } rows[] = {
        // Thresholds at progress 0: 600 bad, 300 dubious, both strict.
        {0, 0, {RESULT_MOVE, false, 200, -401}, "#指し手[-401] 悪手 \r\n#推奨手[200] ", " %6d 悪"},
        {0, 0, {RESULT_MOVE, false, 200, -400}, "#指し手[-400] 疑問 \r\n#推奨手[200] ", " %6d 疑"},
        {0, 0, {RESULT_MOVE, false, 200, -101}, "#指し手[-101] 疑問 \r\n#推奨手[200] ", " %6d 疑"},
        {0, 0, {RESULT_MOVE, false, 200, -100}, "#指し手[-100] \r\n#推奨手[200] ", " %6d"},
        // The margin: progress * 1.2 (100: 120), capped at 400 from progress 334 on.
        {0, 100, {RESULT_MOVE, false, 0, -421}, "#指し手[-421] 疑問 \r\n#推奨手[0] ", " %6d 疑"},
        {0, 100, {RESULT_MOVE, false, 0, -420}, "#指し手[-420] \r\n#推奨手[0] ", " %6d"},
        {0, 334, {RESULT_MOVE, false, 0, -1000}, "#指し手[-1000] 疑問 \r\n#推奨手[0] ", " %6d 疑"},
        {0, 900, {RESULT_MOVE, false, 0, -1001}, "#指し手[-1001] 悪手 \r\n#推奨手[0] ", " %6d 悪"},
        {0, 900, {RESULT_MOVE, false, 0, -700}, "#指し手[-700] \r\n#推奨手[0] ", " %6d"},
        // For the second player a played score above the best one is the loss.
        {1, 0, {RESULT_MOVE, false, 0, 601}, "#指し手[601] 悪手 \r\n#推奨手[0] ", " %6d 悪"},
        {1, 0, {RESULT_MOVE, false, 0, -601}, "#指し手[-601] \r\n#推奨手[0] ", " %6d"},
        // The best move played: no recommended line; good only when the search says so.
        {0, 0, {RESULT_MOVE, true, 50, 50, true}, "#指し手[50] 好手 ", " %6d 好"},
        {0, 0, {RESULT_MOVE, true, 50, 50, false}, "#指し手[50] ", " %6d"},
        {0, 0, {RESULT_MOVE, false, 50, 50, true}, "#指し手[50] \r\n#推奨手[50] ", " %6d"},
        // Mate found, the one legal move, no legal move, a lost position, a book move.
        {0, 0, {RESULT_MOVE, true, 29990, 29990, false, false, false, 1}, "### 詰み\r\n#指し手[29990] ", " %6d"},
        {0, 0, {RESULT_MOVE, true, 0, 0, true, false, true}, "#1手のみ", nullptr},
        {0, 0, {RESULT_NO_MOVE, true, 0, 0}, "### 手が無い", nullptr},
        {0, 0, {RESULT_ALL_LOSE, true, -30000, -29998}, "#指し手[-29998] ", " %6d"},
        {0, 0, {RESULT_MOVE, true, 10, 10, true, true, false, 0, "#定跡手 ７六歩\r\n"}, "#定跡手 ７六歩\r\n",
         "        定"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szComment);
        const CBoard& board = row.nSide == 0 ? first : second;
        const CSST played = Move(row.nSide == 0 ? "7g7f" : "3c3d", board);
        const CSST other = Move(row.nSide == 0 ? "2g2f" : "8c8d", board);
        const CSearchResult result = Answer(row.answer, played, other);
        const CKifuAnalysisStep step = ComposeKifuAnalysisStep(result, board, played, row.nProgress, 7, "");
        EXPECT_EQ(step.m_strComment, row.szComment);
        EXPECT_EQ(step.m_nMove, 7);
        EXPECT_EQ(step.m_bLineChanged, row.szSuffix != nullptr);
        if (row.szSuffix != nullptr) {
            char suffix[64];
            std::snprintf(suffix, sizeof(suffix), row.szSuffix, row.answer.nPlayed);
            EXPECT_EQ(step.m_strListSuffix, suffix);
        }
        // Every case gives the graph its point: the next ply and the best move's value.
        EXPECT_EQ(step.m_nGraphMove, board.m_nTesu + 1);
        EXPECT_EQ(step.m_nGraphValue, row.answer.nBest);
    }
}

TEST(KifuAnalysisCompose, LinesShowTheVariationsAndReplaceOnlyTheOldAnalysis)
{
    InitHashKeyTable();
    const CBoard board = Even();
    const CSST played = Move("7g7f", board);
    const CSST best = Move("2g2f", board);
    CSearchResult result = Answer({RESULT_MOVE, false, 40, -500}, played, best);
    result.m_AnalyzePV = {played, Move("3c3d", After(board, "7g7f"))};
    result.m_PV = {best};
    const std::string old = "よく考えた手\r\n  \r\n#指し手[1] 前の解析\r\n#推奨手[2] ▲２六歩\r\nもう一行\r\n";
    const CKifuAnalysisStep step = ComposeKifuAnalysisStep(result, board, played, 0, 1, old);
    const std::string expectedStart = "よく考えた手\r\n  \r\nもう一行\r\n#指し手[-500] 疑問 ";
    ASSERT_EQ(step.m_strComment.rfind(expectedStart, 0), 0u) << step.m_strComment;
    const std::size_t recommended = step.m_strComment.find("\r\n#推奨手[40] ");
    ASSERT_NE(recommended, std::string::npos) << step.m_strComment;
    const std::string playedLine = step.m_strComment.substr(expectedStart.size(), recommended - expectedStart.size());
    EXPECT_NE(playedLine.find("７六歩"), std::string::npos) << playedLine;
    EXPECT_NE(playedLine.find("３四歩"), std::string::npos) << playedLine;
    EXPECT_NE(step.m_strComment.find("２六歩", recommended), std::string::npos) << step.m_strComment;
    // Composing again from the result keeps one set of '#' lines.
    EXPECT_EQ(ComposeKifuAnalysisStep(result, board, played, 0, 1, step.m_strComment).m_strComment, step.m_strComment);
}

TEST(KifuAnalysisCompose, MovesCompareWithoutThePieceIndex)
{
    InitHashKeyTable();
    const CBoard board = Even();
    const CSST a = Move("7g7f", board);
    CSST b = a;
    b.m_nSrcIndex = static_cast<std::uint8_t>(a.m_nSrcIndex + 1);
    b.m_nScore = 99;
    EXPECT_TRUE(IsSameAnalysisMove(a, b));
    const std::function<void(CSST&)> changes[] = {
        [](CSST& s) { s.m_nSrcPos++; },   [](CSST& s) { s.m_nAfterPos++; },  [](CSST& s) { s.m_bAfterNari = 1; },
        [](CSST& s) { s.m_nSrcKind = 3; }, [](CSST& s) { s.m_nSrcOwner = 1; }, [](CSST& s) { s.m_nStatus = 2; },
    };
    for (const auto& change : changes) {
        CSST c = a;
        change(c);
        EXPECT_FALSE(IsSameAnalysisMove(a, c));
    }
}

TEST(KifuAnalysisCompose, ListLineIsCutAtWholeCharacters)
{
    // The head is 28 columns: "%3d ", the mark and the move padded to 12, " %3d %02d:%02d".
    EXPECT_EQ(KifuListLineWithSuffix("  3 ▲７六歩(77)     5 00:05   -100 疑", "    200"),
              "  3 ▲７六歩(77)     5 00:05    200");
    EXPECT_EQ(KifuListLineWithSuffix("  1 △２二角成(88)   1 00:01        定", " 好"), "  1 △２二角成(88)   1 00:01 好");
    // A full-width character across column 28 is left out whole.
    EXPECT_EQ(KifuListLineWithSuffix("123456789012345678901234567あ", "!"), "123456789012345678901234567!");
    EXPECT_EQ(KifuListLineWithSuffix("short", " 5"), "short 5");
}

TEST(KifuAnalysisCompose, HeaderNamesVersionLevelThreadsAndScore)
{
    EXPECT_EQ(KifuAnalysisHeader(37, 4, 3086), "#棋譜解析 Tavrine v.3.9.0(Win) Lv.37 4コア ベンチ:3086");
    EXPECT_EQ(KifuAnalysisHeader(1, 1, -1), "#棋譜解析 Tavrine v.3.9.0(Win) Lv.1 1コア ベンチ:-1");
}

namespace {

// Answers each request with the played move as the best one at a fixed value, or as scripted.
class CScriptedKifuSearch : public IToolSearch {
public:
    CSearchResult Run(const CSearchRequest& request) override
    {
        m_Requests.push_back(request);
        if (m_fnDuringRun)
            m_fnDuringRun(m_Requests.size());
        CSearchResult result;
        result.m_nResult = RESULT_MOVE;
        if (m_StopAt == m_Requests.size()) {
            result.m_nResult = SCORE_STOPPED;
            result.m_bStopped = 1;
            return result;
        }
        const CSST played = request.m_AnalyzeMove.value_or(CSST{});
        result.m_sstBest = played;
        result.m_sstBest.m_nScore = static_cast<std::int16_t>(10 * m_Requests.size());
        result.m_sstAnalyze = played;
        result.m_sstAnalyze.m_nResultScore = result.m_sstBest.m_nScore;
        if (m_fnAnswer)
            m_fnAnswer(m_Requests.size(), request, result);
        return result;
    }
    void Stop() override {}

    std::vector<CSearchRequest> m_Requests;
    // Changes the answer to request n (from 1).
    std::function<void(std::size_t, const CSearchRequest&, CSearchResult&)> m_fnAnswer;
    std::size_t m_StopAt = 0;
    std::function<void(std::size_t)> m_fnDuringRun;
};

class KifuAnalysisRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitHashKeyTable();
        m_Record.m_StartBoard = Even();
        CBoard board = m_Record.m_StartBoard;
        for (const char* usi : {"7g7f", "3c3d", "2g2f"}) {
            m_Record.m_Moves.push_back(Move(usi, board));
            board = After(board, usi);
        }
        m_Record.m_Moves.push_back(Resign(1));
        m_Record.m_nTime.assign(4, 0);
        m_Record.m_strComment = {"対局の注記", "自分の感想\r\n#指し手[5] 古い解析", "#推奨手[1] 古い", "", ""};
    }
    CKifuAnalysisOutcome Analyse(int nFrom, const CToolRun& run = {})
    {
        CKifuAnalysisSettings settings;
        settings.m_nLevel = 5;
        settings.m_nThreads = 2;
        CKifuAnalysisHooks hooks;
        hooks.m_fnStep = [this](const CKifuAnalysisStep& step) { m_Steps.push_back(step); };
        hooks.m_fnBenchmark = [] { return 777; };
        return CKifuAnalysis(m_Search, settings, hooks, run).Run(m_Record, nFrom);
    }

    CLogCapture m_Log;
    CRecordData m_Record;
    CScriptedKifuSearch m_Search;
    std::vector<CKifuAnalysisStep> m_Steps;
};

}  // namespace

TEST_F(KifuAnalysisRun, EveryRealMoveIsSearchedAndTheSpecialMoveNever)
{
    // The second player's move is 601 worse than the best one at the opening's progress: bad.
    m_Search.m_fnAnswer = [](std::size_t n, const CSearchRequest& request, CSearchResult& result) {
        if (n != 2)
            return;
        result.m_sstBest = Move("8c8d", request.m_Board);
        result.m_sstBest.m_nScore = 0;
        result.m_sstAnalyze.m_nResultScore = 601;
    };
    const CKifuAnalysisOutcome outcome = Analyse(0);
    EXPECT_EQ(outcome.m_nEnd, KIFU_ANALYSIS_DONE);
    EXPECT_EQ(outcome.m_nAnalysed, 3);
    EXPECT_EQ(outcome.m_nLastPosition, 3);
    ASSERT_EQ(m_Search.m_Requests.size(), 3u);
    for (std::size_t i = 0; i < 3; i++) {
        const CSearchRequest& request = m_Search.m_Requests[i];
        ASSERT_TRUE(request.m_AnalyzeMove.has_value());
        EXPECT_TRUE(IsSameAnalysisMove(*request.m_AnalyzeMove, m_Record.m_Moves[i]));
        EXPECT_EQ(request.m_AnalyzeMove->m_nStatus, SST_MOVE);
        EXPECT_EQ(request.m_Record.size(), i);  // the moves before the position
        EXPECT_EQ(request.m_Board.m_nTesu, m_Record.m_StartBoard.m_nTesu + i);
        EXPECT_EQ(request.m_nLevel, 5);
        EXPECT_EQ(request.m_nKind, SEARCH_NORMAL_TSUME);
        EXPECT_TRUE(request.m_bUseBook && request.m_bSennichiteSel && request.m_bNyuugyoku);
        EXPECT_FALSE(request.m_bBookSearch || request.m_bRandom || request.m_bHint);
    }
    ASSERT_EQ(m_Steps.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(m_Steps[i].m_nMove, i + 1);
        EXPECT_EQ(m_Steps[i].m_nGraphMove, m_Record.m_StartBoard.m_nTesu + i + 1);
        EXPECT_EQ(m_Steps[i].m_nGraphValue, i == 1 ? 0 : 10 * (i + 1));
    }
    EXPECT_EQ(m_Record.m_strComment[0], "対局の注記");
    EXPECT_EQ(m_Record.m_strComment[1].rfind("自分の感想\r\n#指し手[10] ", 0), 0u) << m_Record.m_strComment[1];
    EXPECT_EQ(m_Record.m_strComment[2].rfind("#指し手[601] 悪手 ", 0), 0u) << m_Record.m_strComment[2];
    EXPECT_NE(m_Record.m_strComment[2].find("\r\n#推奨手[0] "), std::string::npos) << m_Record.m_strComment[2];
    EXPECT_EQ(m_Steps[1].m_strListSuffix, "    601 悪");
    EXPECT_EQ(m_Steps[0].m_strListSuffix, "     10");
    // The header closes the comment of the last real move; the resignation keeps its own.
    const std::string header = "\r\n#棋譜解析 Tavrine v.3.9.0(Win) Lv.5 2コア ベンチ:777";
    const std::string& last = m_Record.m_strComment[3];
    ASSERT_GE(last.size(), header.size());
    EXPECT_EQ(last.substr(last.size() - header.size()), header);
    EXPECT_EQ(m_Record.m_strComment[4], "");
    EXPECT_TRUE(m_Log.Contains("棋譜解析開始:::::::::::::::::::::::::\r\n"));
    EXPECT_TRUE(m_Log.Contains("棋譜解析終了:::::::::::::::::::::::::\r\n"));

    // A second run leaves one set of analysis lines, and one header.
    const std::vector<std::string> first = m_Record.m_strComment;
    m_Search.m_Requests.clear();
    Analyse(0);
    EXPECT_EQ(m_Record.m_strComment[1].rfind("自分の感想\r\n#指し手[10] ", 0), 0u) << m_Record.m_strComment[1];
    EXPECT_EQ(m_Record.m_strComment, first);
}

TEST_F(KifuAnalysisRun, AStopKeepsWhatWasAnalysed)
{
    std::atomic<bool> bStop{false};
    CToolRun run;
    run.pStop = &bStop;
    // The second search is stopped while it runs.
    m_Search.m_StopAt = 2;
    m_Search.m_fnDuringRun = [&bStop](std::size_t n) {
        if (n == 2)
            bStop = true;
    };
    const std::string before = m_Record.m_strComment[2];
    const CKifuAnalysisOutcome outcome = Analyse(0, run);
    EXPECT_EQ(outcome.m_nEnd, KIFU_ANALYSIS_STOPPED);
    EXPECT_EQ(outcome.m_nAnalysed, 1);
    EXPECT_EQ(outcome.m_nLastPosition, 1);
    EXPECT_EQ(m_Search.m_Requests.size(), 2u);
    EXPECT_EQ(m_Steps.size(), 1u);
    EXPECT_NE(m_Record.m_strComment[1].find("#指し手[10] "), std::string::npos);
    EXPECT_EQ(m_Record.m_strComment[2], before);
    EXPECT_EQ(m_Record.m_strComment[3], "");  // no header
    EXPECT_EQ(outcome.m_strHeader, "");
}

TEST_F(KifuAnalysisRun, StartsFromAGivenPositionOrRefusesWhenNothingIsLeft)
{
    const CKifuAnalysisOutcome outcome = Analyse(2);
    EXPECT_EQ(outcome.m_nEnd, KIFU_ANALYSIS_DONE);
    ASSERT_EQ(m_Search.m_Requests.size(), 1u);
    EXPECT_EQ(m_Search.m_Requests[0].m_Record.size(), 2u);
    EXPECT_EQ(m_Record.m_strComment[1], "自分の感想\r\n#指し手[5] 古い解析");  // before the start: untouched

    // At the resignation, past the end, or with no record at all nothing is searched or written.
    const std::vector<std::string> comments = m_Record.m_strComment;
    m_Search.m_Requests.clear();
    EXPECT_EQ(Analyse(3).m_nEnd, KIFU_ANALYSIS_LAST_POSITION);
    EXPECT_EQ(Analyse(4).m_nEnd, KIFU_ANALYSIS_LAST_POSITION);
    CRecordData resignedAtOnce;
    resignedAtOnce.m_StartBoard = Even();
    resignedAtOnce.m_Moves = {Resign(0)};
    m_Record = resignedAtOnce;
    EXPECT_EQ(Analyse(0).m_nEnd, KIFU_ANALYSIS_LAST_POSITION);
    m_Record = CRecordData{};
    EXPECT_EQ(Analyse(0).m_nEnd, KIFU_ANALYSIS_NO_RECORD);
    EXPECT_TRUE(m_Search.m_Requests.empty());
}
