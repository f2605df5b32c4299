// The thinking-library link against stand-in libraries built by the project (tests/remote/fake).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../board/rules_test_util.h"
#include "remote/sikou_dll.h"

namespace {

using namespace rulestest;

// The fake's controls, reached by opening the module the link loaded (the same instance).
class CFakeControls {
public:
    // Opening the path the link already loaded gives the same module instance, so these controls
    // see the link's calls. The journal is cleared at once.
    explicit CFakeControls(const char* szPath) : m_hModule(dlopen(szPath, RTLD_NOW))
    {
        EXPECT_NE(nullptr, m_hModule) << szPath;
        Reset();
    }
    ~CFakeControls()
    {
        if (m_hModule != nullptr)
            dlclose(m_hModule);
    }
    // The journal is copied into a string immediately, before a later call can change it.
    std::string Journal() const { return Call<const char* (*)()>("fake_journal")(); }
    void Reset() const { Call<void (*)()>("fake_reset")(); }
    void Release() const { Call<void (*)()>("fake_release")(); }
    void SetAnswer(int nResult, int nMoto, int nSaki, int nNaru) const
    {
        Call<void (*)(int, int, int, int)>("fake_set_answer")(nResult, nMoto, nSaki, nNaru);
    }

private:
    // Looks the symbol up on each call. The fake exports these controls in every variant, outside
    // its conditional parts.
    template <typename F>
    F Call(const char* szName) const
    {
        return reinterpret_cast<F>(dlsym(m_hModule, szName));
    }
    void* m_hModule;
};

// Plays a board move and answers it for the record.
CSST PlayMove(CBoard& board, int from, int to)
{
    // Builds the move for the board, plays it and returns it, leaving the board ready for the next
    // move.
    const CSST sst = BoardMove(board, from, to);
    Play(board, sst);
    return sst;
}

const char* const HIRATE_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// The rules tests' fixture (hash keys, an output window per test) with a receiver for the answers.
class SikouDllTest : public RulesTest {
protected:
    // The next WM_SIKOU_FINISH, handed to the link as the view's handler would.
    SikouFinish NextFinish(CSikouDll& link)
    {
        // Waits only when nothing is queued, then moves every posted message into m_pending.
        // Answers posted before handling are therefore taken one per call, in posting order. If
        // nothing arrived, it returns SIKOU_FINISH_STALE after the failed expectation.
        if (m_pending.empty()) {
            EXPECT_TRUE(m_receiver.waitForMessage(10000)) << "no answer from the library";
            m_receiver.pump([this](const PostedMessage& msg) { m_pending.push_back(msg); });
        }
        if (m_pending.empty())
            return SIKOU_FINISH_STALE;
        const PostedMessage msg = m_pending.front();
        m_pending.pop_front();
        EXPECT_EQ(WM_SIKOU_FINISH, msg.nMsg);
        EXPECT_EQ(reinterpret_cast<WPARAM>(&link), msg.wParam);
        // OnFinish decides from lParam whether the answer is a move, an error or stale.
        return link.OnFinish(msg.lParam);
    }
    // Thinks once on the board with an empty record and answers what the link made of the reply.
    SikouFinish ThinkOnce(CSikouDll& link, const CBoard& board)
    {
        // A one-slot record around a local array stands for a game with no moves yet.
        CSST none[1];
        const CSSTBase record(none, 1);
        EXPECT_EQ(1, link.Start(&board, &record, nullptr));
        return NextFinish(link);
    }

    QueueReceiver m_receiver;
    std::deque<PostedMessage> m_pending;
};

TEST_F(SikouDllTest, LoadRefusesMissingIncompleteAndRelativeLibraries)
{
    // Complete and xt0-less libraries load. A library without sikou, a missing path and any
    // relative path are refused. A refused link then fails Init and Start with a log note and
    // posts nothing.
    struct Case {
        std::string path;
        int nExpected;
    } cases[] = {
        {FAKE_SIKOU_COMPLETE_PATH, 1},
        {FAKE_SIKOU_NO_XT0_PATH, 1},  // the position entry point is optional
        {FAKE_SIKOU_NO_SIKOU_PATH, 0},
        {"/nonexistent/folder/sikou.so", 0},
        {"sikou.so", 0},  // never from the working directory
        {"./sikou.so", 0},
    };
    for (const Case& c : cases) {
        CSikouDll link;
        EXPECT_EQ(c.nExpected, link.Load(&m_receiver, c.path)) << c.path;
        EXPECT_EQ(c.nExpected == 1, link.IsLoaded()) << c.path;
        CBoard board = FromSfen(HIRATE_SFEN);
        EXPECT_EQ(c.nExpected, link.Init(&board)) << c.path;
        if (c.nExpected == 0) {
            EXPECT_NE(std::string::npos, TakeLog().find("【SIKOU.DLL】 SIKOU.DLLが無効です")) << c.path;
            EXPECT_EQ(0, link.Start(&board, nullptr, nullptr)) << c.path;
        }
    }
    // None of the cases posted a message.
    EXPECT_EQ(0u, m_receiver.size());
}

TEST_F(SikouDllTest, InitPicksTheEntryPointByStartPosition)
{
    const CBoard hirate = FromSfen(HIRATE_SFEN);
    const CBoard handicap = FromSfen("lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
    {
        CSikouDll link;
        ASSERT_EQ(1, link.Load(&m_receiver, FAKE_SIKOU_COMPLETE_PATH));
        CFakeControls fake(FAKE_SIKOU_COMPLETE_PATH);
        // The even start goes through sikou_ini, and the handicap start through sikou_ini_xt0 with
        // the board's CSA text, as the journal shows in call order.
        EXPECT_EQ(1, link.Init(&hirate));
        EXPECT_EQ(1, link.Init(&handicap));
        link.End();
        EXPECT_EQ("ini;xt0:" + handicap.GetCSAString(1) + ";end;", fake.Journal());
    }
    CSikouDll link;
    ASSERT_EQ(1, link.Load(&m_receiver, FAKE_SIKOU_NO_XT0_PATH));
    CFakeControls fake(FAKE_SIKOU_NO_XT0_PATH);
    TakeLog();
    // Without sikou_ini_xt0 the handicap start is refused with a log note and no library call,
    // while the even start still works.
    EXPECT_EQ(0, link.Init(&handicap));
    EXPECT_NE(std::string::npos, TakeLog().find("初期局面の指定に対応していません"));
    EXPECT_EQ(1, link.Init(&hirate));
    EXPECT_EQ("ini;", fake.Journal());
}

TEST_F(SikouDllTest, RecordBytesAndEachSidesTimeReachTheLibrary)
{
    CSikouDll link;
    ASSERT_EQ(1, link.Load(&m_receiver, FAKE_SIKOU_COMPLETE_PATH));
    CFakeControls fake(FAKE_SIKOU_COMPLETE_PATH);
    fake.SetAnswer(0, 0, 0, 0);
    CBoard board = FromSfen(HIRATE_SFEN);
    CSST moves[3];
    // Squares encode as (rank - 1) * 9 + file, and each entry is (to, from). So 7g7f gives 52, 61
    // and 3c3d gives 30, 21, matching the journal's "52,61,30,21".
    moves[0] = PlayMove(board, Sq(7, 7), Sq(7, 6));
    moves[1] = PlayMove(board, Sq(3, 3), Sq(3, 4));
    CSSTBase record(moves, 3);
    record.m_nSize = 2;
    const int times[2] = {7, 12};
    ASSERT_EQ(1, link.Start(&board, &record, times));
    EXPECT_EQ(SIKOU_FINISH_MOVE, NextFinish(link));
    // Both times are handed over as given, the first player's then the second player's.
    EXPECT_EQ("sikou:2:52,61,30,21:7,12;", fake.Journal());

    // Three moves: each side's time is that of its own last move.
    fake.Reset();
    moves[2] = PlayMove(board, Sq(2, 7), Sq(2, 6));
    record.m_nSize = 3;
    // With three moves, the first player's time comes from index 2 (30) and the second player's
    // from index 1 (12), so the journal ends "30,12".
    const int times3[3] = {7, 12, 30};
    ASSERT_EQ(1, link.Start(&board, &record, times3));
    EXPECT_EQ(SIKOU_FINISH_MOVE, NextFinish(link));
    EXPECT_EQ("sikou:3:52,61,30,21,47,56:30,12;", fake.Journal());
}

TEST_F(SikouDllTest, ARecordLongerThanTheOldBufferIsHandedWhole)
{
    CSikouDll link;
    ASSERT_EQ(1, link.Load(&m_receiver, FAKE_SIKOU_COMPLETE_PATH));
    CFakeControls fake(FAKE_SIKOU_COMPLETE_PATH);
    // Only the encoding matters here: rooks shuttling 2八-2七 and 8二-8三.
    std::vector<CSST> moves(1200);
    for (int i = 0; i < 1200; i++) {
        // Zeroes the whole entry so only the fields set below take part in the encoding.
        std::memset(static_cast<void*>(&moves[i]), 0, sizeof(CSST));
        moves[i].m_nSrcOwner = static_cast<std::uint8_t>(i & 1);
        moves[i].m_nSrcKind = 1;
        // Pairs of moves alternate forward and back. Side 0 shuttles between 2八 and 2七 (65 and
        // 56), and side 1 between 8二 and 8三 (17 and 26).
        const bool bBack = (i / 2) % 2 == 1;
        const int a = i & 1 ? MakePos(8, 2) : MakePos(2, 8), b = i & 1 ? MakePos(8, 3) : MakePos(2, 7);
        moves[i].m_nSrcPos = static_cast<std::uint8_t>(bBack ? b : a);
        moves[i].m_nAfterPos = static_cast<std::uint8_t>(bBack ? a : b);
    }
    CSSTBase record(moves.data(), 1200);
    record.m_nSize = 1200;
    const CBoard board = FromSfen(HIRATE_SFEN);
    ASSERT_EQ(1, link.Start(&board, &record, nullptr));
    EXPECT_EQ(SIKOU_FINISH_MOVE, NextFinish(link));
    const std::string journal = fake.Journal();
    // The first two entries encode as 56,65 (side 0 forward to 2七) and 26,17 (side 1 forward to
    // 8三), and all 1200 must follow.
    EXPECT_EQ(0u, journal.find("sikou:1200:56,65,26,17,"));
    // Move 1,199 (index 1198, side 0, going back) and move 1,200 (index 1199, side 1, going back).
    EXPECT_NE(std::string::npos, journal.find(",65,56,17,26:0,0;")) << journal.substr(journal.size() - 40);
}

TEST_F(SikouDllTest, DropAndPromotionEncodings)
{
    const CBoard board = FromSfen("4k4/9/7S1/9/9/9/9/9/4K4 b P 1");
    struct Case {
        CSST sst;
        std::uint8_t expected[2];
    } cases[] = {
        {DropMove(board, 7, Sq(5, 5)), {41, 101}},
        {BoardMove(board, Sq(2, 3), Sq(2, 2), 1), {111, 20}},
        {BoardMove(board, Sq(2, 3), Sq(2, 2), 0), {11, 20}},
    };
    for (const Case& c : cases) {
        std::uint8_t entry[2] = {0, 0};
        // Each entry is (to, from). A promotion adds 100 to the to-square, so 2二 is 11 plain and
        // 111 promoting. The pawn dropped on 5五 (41) has a from byte of 101.
        CSikouDll::EncodeMove(c.sst, entry);
        EXPECT_EQ(c.expected[0], entry[0]);
        EXPECT_EQ(c.expected[1], entry[1]);
    }
    // ToSquare and FromSquare share one numbering: 1一 is 1, 9一 is 9, 9九 is 81, and 10 is 1二.
    EXPECT_EQ(1, CSikouDll::ToSquare(MakePos(1, 1)));
    EXPECT_EQ(9, CSikouDll::ToSquare(MakePos(9, 1)));
    EXPECT_EQ(81, CSikouDll::ToSquare(MakePos(9, 9)));
    EXPECT_EQ(MakePos(1, 2), CSikouDll::FromSquare(10));
}

TEST_F(SikouDllTest, AnswersBecomeCsaTextsOrErrors)
{
    CSikouDll link;
    ASSERT_EQ(1, link.Load(&m_receiver, FAKE_SIKOU_COMPLETE_PATH));
    CFakeControls fake(FAKE_SIKOU_COMPLETE_PATH);
    const CBoard hirate = FromSfen(HIRATE_SFEN);
    // Side 1 to move, a promoted rook of side 0 on 2八 and one of side 1 on 8二, pawns in hand.
    const CBoard other = FromSfen("4k4/1+r7/9/9/9/9/9/7+R1/4K4 w Pp 1");
    // The table shows how answers map. A result of 32601 + n reads as a move with eval n. 0 reads
    // as %TORYO, -4 as %HIKIWAKE and -5 as %KACHI. Moto is the from-square and saki the to-square,
    // and a moto of 101 gives the pawn drop "-0055FU".
    struct Case {
        const CBoard* pBoard;
        int nResult, nMoto, nSaki, nNaru;
        SikouFinish nKind;
        const char* szText;
        int nEval;
    } cases[] = {
        {&hirate, 32601 + 150, 61, 52, 0, SIKOU_FINISH_MOVE, "+7776FU", 150},
        {&hirate, 0, 61, 52, 0, SIKOU_FINISH_MOVE, "%TORYO", 0},
        {&hirate, -4, 0, 0, 0, SIKOU_FINISH_MOVE, "%HIKIWAKE", 0},
        {&hirate, -5, 0, 0, 0, SIKOU_FINISH_MOVE, "%KACHI", 0},
        {&other, 32601 - 20, 17, 44, 0, SIKOU_FINISH_MOVE, "-8285RY", -20},  // promoted: RY without i_naru
        {&other, 32601, 101, 41, 0, SIKOU_FINISH_MOVE, "-0055FU", 0},
        {&hirate, 32601 + 1, 61, 52, 1, SIKOU_FINISH_MOVE, "+7776TO", 1},  // legality is the receiver's
        // Outside the encoding: reported as errors, never as moves.
        {&hirate, 32601, 61, 0, 0, SIKOU_FINISH_ERROR, "", 0},
        {&hirate, 32601, 61, 82, 0, SIKOU_FINISH_ERROR, "", 0},
        {&hirate, 32601, 0, 52, 0, SIKOU_FINISH_ERROR, "", 0},
        {&hirate, 32601, 82, 52, 0, SIKOU_FINISH_ERROR, "", 0},
        {&hirate, 32601, 100, 52, 0, SIKOU_FINISH_ERROR, "", 0},
        {&hirate, 32601, 108, 52, 0, SIKOU_FINISH_ERROR, "", 0},
        {&hirate, 32601, -7, 52, 0, SIKOU_FINISH_ERROR, "", 0},
        {&hirate, 32601, 61, 52, 2, SIKOU_FINISH_ERROR, "", 0},
        {&hirate, 32601, 61, 52, -1, SIKOU_FINISH_ERROR, "", 0},
        {&hirate, 32601, 41, 32, 0, SIKOU_FINISH_ERROR, "", 0},   // empty from-square
        {&hirate, 32601, 25, 34, 0, SIKOU_FINISH_ERROR, "", 0},   // the other side's pawn
        {&hirate, 32601, 77, 68, 1, SIKOU_FINISH_ERROR, "", 0},   // a promoting king
        {&other, 32601, 105, 41, 1, SIKOU_FINISH_ERROR, "", 0},   // a promoting gold drop
        {&hirate, -2147483647 - 1, 61, 52, 0, SIKOU_FINISH_MOVE, "+7776FU", -2147483647 - 1},
    };
    // The same link thinks once per case. Bytes outside the encoding, a naru other than 0 or 1, or
    // a move the board cannot have must give an error, an empty move text and eval 0. The lowest
    // int still yields a move, with that value as eval.
    for (const Case& c : cases) {
        fake.SetAnswer(c.nResult, c.nMoto, c.nSaki, c.nNaru);
        const std::string what = std::to_string(c.nResult) + " " + std::to_string(c.nMoto) + " " +
                                 std::to_string(c.nSaki) + " " + std::to_string(c.nNaru);
        EXPECT_EQ(c.nKind, ThinkOnce(link, *c.pBoard)) << what;
        std::string text;
        link.GetMove(&text);
        EXPECT_EQ(c.szText, text) << what;
        EXPECT_EQ(c.nEval, link.GetEval()) << what;
        // A later successful case must show an empty GetError again, so an error does not linger.
        EXPECT_EQ(c.nKind == SIKOU_FINISH_ERROR, !link.GetError().empty()) << what;
    }
}

TEST_F(SikouDllTest, AnAnswerPostedBeforeARestartOrStopIsStale)
{
    CSikouDll link;
    ASSERT_EQ(1, link.Load(&m_receiver, FAKE_SIKOU_COMPLETE_PATH));
    CFakeControls fake(FAKE_SIKOU_COMPLETE_PATH);
    fake.SetAnswer(32601, 61, 52, 0);
    const CBoard board = FromSfen(HIRATE_SFEN);
    ASSERT_EQ(1, link.Start(&board, nullptr, nullptr));
    // The answer has been posted but not handled when Start is called again. The first message is
    // therefore stale, and the second, from the new think, is a move.
    ASSERT_TRUE(m_receiver.waitForMessage(10000));
    ASSERT_EQ(1, link.Start(&board, nullptr, nullptr));  // restarted before the answer was handled
    EXPECT_EQ(SIKOU_FINISH_STALE, NextFinish(link));
    EXPECT_EQ(SIKOU_FINISH_MOVE, NextFinish(link));

    ASSERT_EQ(1, link.Start(&board, nullptr, nullptr));
    ASSERT_TRUE(m_receiver.waitForMessage(10000));
    link.Stop();  // finished but not handled yet: the view took the board back
    // A stopped think leaves no move behind.
    EXPECT_EQ(SIKOU_FINISH_STALE, NextFinish(link));
    std::string text;
    link.GetMove(&text);
    EXPECT_EQ("", text);
}

TEST_F(SikouDllTest, StopEndsAThinkThatHonoursTheFlag)
{
    CSikouDll link;
    // The slow fake returns only after the stop flag is set, so Stop has to set it and wait for
    // the thread.
    ASSERT_EQ(1, link.Load(&m_receiver, FAKE_SIKOU_SLOW_PATH));
    CFakeControls fake(FAKE_SIKOU_SLOW_PATH);
    const CBoard board = FromSfen(HIRATE_SFEN);
    ASSERT_EQ(1, link.Init(&board));
    ASSERT_EQ(1, link.Start(&board, nullptr, nullptr));
    TakeLog();
    EXPECT_EQ(1, link.Stop());
    EXPECT_FALSE(link.IsThinking());
    // The record was null, so zero moves and times of 0,0 reach the library. "stopped;" shows that
    // the flag ended the think.
    EXPECT_EQ("ini;sikou:0::0,0;stopped;", fake.Journal());
    const std::string log = TakeLog();
    EXPECT_NE(std::string::npos, log.find("【SIKOU.DLL】 思考停止\r\n"));
    EXPECT_NE(std::string::npos, log.find("【SIKOU.DLL】 思考終了\r\n"));
    EXPECT_EQ(SIKOU_FINISH_STALE, NextFinish(link));  // the stopped think's answer is never played
}

TEST_F(SikouDllTest, StopGivesUpOnALibraryThatIgnoresTheFlag)
{
    auto pLink = std::make_unique<CSikouDll>();
    ASSERT_EQ(1, pLink->Load(&m_receiver, FAKE_SIKOU_DEAF_PATH));
    CFakeControls fake(FAKE_SIKOU_DEAF_PATH);
    fake.SetAnswer(32601, 61, 52, 0);
    // With a short stop limit, Stop gives up waiting on a library that never looks at the flag.
    pLink->SetStopLimit(50);
    const CBoard board = FromSfen(HIRATE_SFEN);
    ASSERT_EQ(1, pLink->Init(&board));
    ASSERT_EQ(1, pLink->Start(&board, nullptr, nullptr));
    EXPECT_EQ(1, pLink->Stop());  // returns although the library still thinks
    EXPECT_FALSE(pLink->IsThinking());
    EXPECT_NE(std::string::npos, TakeLog().find("思考が時間内に停止しません"));

    // The late answer of the given-up think is stale; the link thinks again afterwards.
    fake.Release();
    EXPECT_EQ(SIKOU_FINISH_STALE, NextFinish(*pLink));
    ASSERT_EQ(1, pLink->Start(&board, nullptr, nullptr));
    EXPECT_EQ(SIKOU_FINISH_MOVE, NextFinish(*pLink));
    std::string text;
    pLink->GetMove(&text);
    EXPECT_EQ("+7776FU", text);
    // The link is destroyed explicitly while the fake's module handle is still open. By scope
    // order, the handle would otherwise be closed first.
    pLink.reset();
}

}  // namespace
