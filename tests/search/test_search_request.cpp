// The door builds the Start call from a request: every field lands where the search reads it, the game's
// history included (its length and the book of its start position). Over the three requests no two of the
// six flags take the same values, so flags passed in each other's place show.
#include "threads_fixture.h"

#include <string>
#include <vector>

namespace {

class SearchRequest : public CThreadsFixture {
protected:
    // The start position and the moves of a game, and the position they lead to.
    // Without moves: the position alone, no history.
    static CSearchRequest GameRequest(const char* startSfen, const std::vector<const char*>& usi)
    {
        CSearchRequest request;
        request.m_Board = FromSfen(startSfen);
        if (usi.empty())
            return request;
        request.m_StartBoard = request.m_Board;
        CBoard board = *request.m_StartBoard;
        for (const char* text : usi) {
            CSST sst;
            EXPECT_TRUE(sst.SetFromUSI(text, board)) << text;
            CBoardUndo undo;
            board.SaveUndo(undo);
            board.Move(sst, undo);
            request.m_Record.push_back(sst);
        }
        board.CalcProgress();
        request.m_Board = board;
        return request;
    }
};

}  // namespace

TEST_F(SearchRequest, EveryFieldReachesTheSearch)
{
    const char* const kEven = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
    const char* const kLance = "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
    struct Case {
        const char* start;
        std::vector<const char*> moves;
        int nKind, nLevel, nThreads, nOwnTime, nEnemyTime;
        double dSeconds;
        int flags[6];  // book, book search, random, repetition choice, hint, entering king
        bool bAnalyze;
        const char* form;
        bool bHandicap;
    } const cases[] = {
        {kEven, {"7g7f", "3c3d"}, SEARCH_NORMAL, 1, 1, 30, 12, 0.5, {1, 0, 1, 0, 1, 0}, true, "居飛車", false},
        {kLance, {"3c3d"}, SEARCH_TSUME_UKE, 3, 0, 0, 7, 2.0, {0, 1, 1, 0, 0, 1}, false, "全戦型", true},
        {kEven, {}, SEARCH_TSUME, 2, 2, 5, 0, 1.0, {0, 0, 0, 1, 1, 1}, false, "全戦型", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        CSearch& search = MakeSearch(2);
        CEngineData& engine = Engine();
        CSearchRequest request = GameRequest(c.start, c.moves);
        request.m_nKind = c.nKind;
        request.m_nLevel = c.nLevel;
        request.m_dSeconds = c.dSeconds;
        request.m_nThreads = c.nThreads;
        request.m_nOwnTime = c.nOwnTime;
        request.m_nEnemyTime = c.nEnemyTime;
        int* const requestFlags[] = {&request.m_bUseBook, &request.m_bBookSearch, &request.m_bRandom,
                                     &request.m_bSennichiteSel, &request.m_bHint, &request.m_bNyuugyoku};
        for (int i = 0; i < 6; i++)
            *requestFlags[i] = c.flags[i];
        if (c.bAnalyze) {
            request.m_AnalyzeMove.emplace();
            ASSERT_TRUE(request.m_AnalyzeMove->SetFromUSI("2g2f", request.m_Board));
        }
        request.m_strForm[0] = c.form;
        request.m_strForm[1] = "全戦型";
        const int* const searchFlags[] = {&engine.m_bUseBook,       &engine.m_bBookSearch, &engine.m_bRandom,
                                          &engine.m_bSennichiteSel, &search.m_bHint,       &engine.m_bNyuugyoku};

        m_pDoor->Run(request);
        EXPECT_EQ(engine.m_Board.m_nHash, request.m_Board.m_nHash);
        EXPECT_EQ(engine.m_nSearchKind, c.nKind);
        EXPECT_EQ(engine.m_nLevel, c.nLevel);
        EXPECT_EQ(engine.m_dSeconds, c.dSeconds);
        EXPECT_EQ(search.m_nThreads, c.nThreads > 0 ? c.nThreads : 2);
        EXPECT_EQ(search.m_nOwnTime, c.nOwnTime);
        EXPECT_EQ(search.m_nEnemyTime, c.nEnemyTime);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(*searchFlags[i], c.flags[i]) << i;
        EXPECT_EQ(search.m_bAnalyze, c.bAnalyze ? 1 : 0);
        if (c.bAnalyze) {
            EXPECT_EQ(search.m_sstAnalyze.m_nAfterPos, request.m_AnalyzeMove->m_nAfterPos);
        }
        EXPECT_EQ(engine.m_strForm[0], c.form);
        EXPECT_EQ(engine.m_nHistoryCount, static_cast<int>(c.moves.size()));
        if (!c.moves.empty()) {
            EXPECT_EQ(engine.m_nBookIndex != 0, c.bHandicap);
        }
    }
}
