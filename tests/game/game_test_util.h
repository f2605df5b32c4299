// Shared pieces of the game-flow tests: a window that records what it is asked, a scheduler advanced by
// hand, a scripted engine behind the flow's engine interface, a turn clock the test moves, and a serial
// opponent on a pseudo-terminal pair.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "../board/rules_test_util.h"
#include "game/game_flow.h"
#include "game/game_search.h"
#include "game/game_view.h"
#include "game/move_input.h"
#include "records/tavrine_doc.h"
#include "remote/com_port.h"

namespace gametest {

using namespace rulestest;

class CFakeView : public IGameView {
public:
    void Redraw() override { m_nRedraws++; }
    void RedrawInfo() override { m_nInfoRedraws++; }
    void SetStatusText(int nPane, const std::string& text) override { m_strStatus[nPane & 1] = text; }
    void UpdateStatusText() override {}
    void SetTitle(const std::string& text) override { m_strTitle = text; }
    void AppendKifuLine(const std::string& line) override { m_KifuLines.push_back(line); }
    // As the window's list: the start line first, so that line n is move n.
    void RebuildKifuList() override { m_KifuLines.assign(1, "  0 開始局面"); }
    void SelectKifuLine(int nLine) override { m_nSelected = nLine; }
    std::string GetComment() override { return m_strComment; }
    void SetComment(const std::string& text) override { m_strComment = text; }
    void AddEvalPoint(int nScore, int) override { m_EvalPoints.push_back(nScore); }
    void SetEvalData(const int*, int nCount) override { m_nEvalCount = nCount; }
    void SetEvalHandicap(int) override {}
    void ShowResult(const std::string& text) override { m_Results.push_back(text); }
    void ShowMessage(const std::string& text) override
    {
        m_Messages.push_back(text);
        WhileBoxOpen();
    }
    bool AskYesNo(const std::string&) override
    {
        WhileBoxOpen();
        return m_bAnswerYes;
    }
    // A box's event loop: what the test set to arrive while the next box is open (a peer's word), once.
    void WhileBoxOpen()
    {
        if (!m_fnWhileBoxOpen)
            return;
        const std::function<void()> fn = std::move(m_fnWhileBoxOpen);
        m_fnWhileBoxOpen = nullptr;
        m_nBoxesOpen++;
        fn();
        m_nBoxesOpen--;
    }
    bool IsBoxOpen() override { return m_nBoxesOpen > 0; }
    void PlayPieceSound(int) override { m_nSounds++; }
    // The fake scheduler: kept until the test advances the time past it.
    void ScheduleOnce(int nMilliseconds, std::function<void()> fn) override
    {
        m_Scheduled.emplace(m_nNowMs + nMilliseconds, std::move(fn));
    }
    std::string GetKifuLine(int nLine) override
    {
        return nLine >= 0 && nLine < static_cast<int>(m_KifuLines.size()) ? m_KifuLines[nLine] : std::string();
    }
    void ReplaceKifuLine(int nLine, const std::string& line) override
    {
        if (nLine >= 0 && nLine < static_cast<int>(m_KifuLines.size()))
            m_KifuLines[nLine] = line;
    }
    bool IsChatWindowShown() override { return m_bChatShown; }
    void ShowChatWindow() override { m_bChatShown = true; }
    void ChatLine(const std::string& text) override { m_Chat.push_back(text); }
    void ChatAppend(const std::string& text, unsigned) override { m_Chat.push_back(text); }
    void SetChatUser(const std::string& user) override { m_strChatUser = user; }
    bool ChooseGameName(const std::vector<std::string>& entries, std::string* pChosen) override
    {
        m_GameNameEntries = entries;
        if (m_nGameNameChoice < 0 || m_nGameNameChoice >= static_cast<int>(entries.size()))
            return false;
        *pChosen = entries[m_nGameNameChoice];
        return true;
    }
    void Advance(int nMilliseconds)
    {
        m_nNowMs += nMilliseconds;
        while (!m_Scheduled.empty() && m_Scheduled.begin()->first <= m_nNowMs) {
            auto fn = std::move(m_Scheduled.begin()->second);
            m_Scheduled.erase(m_Scheduled.begin());
            fn();
        }
    }

    int m_nRedraws = 0, m_nInfoRedraws = 0, m_nSounds = 0, m_nSelected = -1, m_nEvalCount = 0;
    int m_nBoxesOpen = 0;  // boxes whose event loop runs now (a test may hold one open)
    std::string m_strStatus[2], m_strTitle, m_strComment;
    std::vector<std::string> m_KifuLines, m_Results, m_Messages;
    std::vector<int> m_EvalPoints;
    bool m_bAnswerYes = true;
    bool m_bChatShown = false;
    std::vector<std::string> m_Chat, m_GameNameEntries;
    std::string m_strChatUser;
    int m_nGameNameChoice = -1;  // the entry the game-name dialog picks; -1 cancels
    long long m_nNowMs = 0;
    std::function<void()> m_fnWhileBoxOpen;
    std::multimap<long long, std::function<void()>> m_Scheduled;
};

// A move written into the record and made on the document's board, with no game flow: a record set up
// as if it had been played.
inline void RecordMove(CTavrineDoc& doc, const CSST& sst)
{
    CBoard after = doc.m_CurrentBoard;
    CBoardUndo undo;
    after.SaveUndo(undo);
    after.Move(sst, undo);
    ASSERT_EQ(doc.AddMove(sst, after, "", 0), 1);
    doc.m_CurrentBoard = after;
}

// The closing entries (投了, 中断, a verdict) in the record.
inline int ClosingEntries(const CTavrineDoc& doc)
{
    int n = 0;
    for (int i = 0; i < doc.m_nLastMove; i++)
        n += doc.m_Kifu[i].m_nStatus >= SST_RESIGN ? 1 : 0;
    return n;
}

// The move input on the flow, as the window wires it: its questions are the window's boxes.
class CFlowInputHost : public IMoveInputHost {
public:
    CFlowInputHost(CGameFlow& flow, CTavrineDoc& doc, CFakeView& view) : m_flow(flow), m_doc(doc), m_view(view) {}
    CTavrineDoc& GetDoc() override { return m_doc; }
    void ExecuteHumanMove(const CSST& sst) override { m_flow.ExecuteHumanMove(sst); }
    bool AskPromotion() override { return m_view.AskYesNo("成りますか？"); }
    bool AskQuestion(const std::string& text) override
    {
        m_nQuestions++;
        return m_view.AskYesNo(text);
    }
    void ShowRefusal(const std::string& text) override { m_Refusals.push_back(text); }
    void SetStatusText(const std::string&) override {}
    void RedrawInput() override {}
    void GoToMove(int nWhere) override { m_flow.GoToMove(nWhere, 1); }
    void Resume() override { m_flow.OnResume(); }
    std::string GameEntryRefusal() override { return m_flow.GameEntryRefusal(); }
    void EndAtMoveLimit() override { m_flow.EndAtMoveLimit(); }

    CGameFlow& m_flow;
    CTavrineDoc& m_doc;
    CFakeView& m_view;
    std::vector<std::string> m_Refusals;
    int m_nQuestions = 0;
};

// The engine as a script of USI moves: every search answers the next one ("resign" answers the mated
// score). The test decides when a search ends (Finish), as the search thread's message would.
class CScriptedSearch : public IGameSearch {
public:
    void Start(const CSearchRequest& request, int nTag) override
    {
        m_Requests.push_back(request);
        m_nTag = nTag;
        m_bRunning = true;
    }
    void Stop() override { m_bRunning = false; }
    bool IsRunning() const override { return m_bRunning; }
    bool TakeResult(CSearchResult& out, int* pTag) override
    {
        if (!m_Result)
            return false;
        out = *m_Result;
        *pTag = m_nResultTag;
        m_Result.reset();
        return true;
    }
    void ClearTables() override
    {
        m_nClears++;
        // The real tables are locked and read by the search's threads: a clear beside them is a fault.
        if (m_bRunning)
            m_nClearsUnderSearch++;
    }
    void SetRandomBook(int bOn) override { m_bRandomBook = bOn; }
    bool GetProgressText(std::string*) const override { return false; }

    // Ends the latest search with the script's next move; false when no search runs.
    bool Finish(const std::string& strComment = "")
    {
        if (!m_bRunning || m_Script.empty())
            return false;
        const std::string usi = m_Script.front();
        m_Script.pop_front();
        const CBoard& board = m_Requests.back().m_Board;
        CSearchResult result;
        if (usi == "raw") {
            result.m_sstBest = m_RawMove;
        } else if (usi == "resign") {
            result.m_sstBest.Clear();
            result.m_sstBest.m_nScore = board.m_nSide == 0 ? -30000 : 30000;
        } else {
            EXPECT_TRUE(result.m_sstBest.SetFromUSI(usi, board)) << usi;
            result.m_sstBest.m_nScore = m_nScore;
            result.m_sstBest.m_nResultScore = m_nScore;
        }
        result.m_sstExpected = m_Expected;
        result.m_strComment = strComment;
        m_Result = result;
        m_nResultTag = m_nTag;
        m_bRunning = false;
        return true;
    }

    std::deque<std::string> m_Script;  // USI moves, "resign", or "raw" for m_RawMove
    CSST m_RawMove{};
    std::vector<CSearchRequest> m_Requests;
    std::int16_t m_nScore = 0;
    CSST m_Expected = [] { CSST s; s.Clear(); return s; }();
    int m_nTag = -1, m_nResultTag = -1, m_nClears = 0, m_nClearsUnderSearch = 0, m_bRandomBook = -1;
    bool m_bRunning = false;
    std::optional<CSearchResult> m_Result;
};

// A serial opponent: the link opens the slave side of a pty pair, the test reads and writes the master.
class CPtyPeer {
public:
    CPtyPeer()
    {
        char name[256] = {};
        EXPECT_EQ(openpty(&m_nMaster, &m_nSlave, name, nullptr, nullptr), 0);
        m_strPath = name;
        fcntl(m_nMaster, F_SETFL, fcntl(m_nMaster, F_GETFL) | O_NONBLOCK);
    }
    ~CPtyPeer()
    {
        close(m_nSlave);
        close(m_nMaster);
    }
    void Write(const std::string& bytes) { EXPECT_EQ(write(m_nMaster, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // What the link sent: read until nLines line ends came or a guard passed (only against a hang).
    std::string Read(int nLines, int nGuardMs = 3000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nGuardMs);
        while (std::count(m_strGot.begin(), m_strGot.end(), '\n') < nLines && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{m_nMaster, POLLIN, 0};
            poll(&pfd, 1, 50);
            char buf[256];
            ssize_t n = 0;
            while ((n = read(m_nMaster, buf, sizeof buf)) > 0)
                m_strGot.append(buf, std::size_t(n));
        }
        std::string got;
        got.swap(m_strGot);
        return got;
    }
    const std::string& Path() const { return m_strPath; }

private:
    int m_nMaster = -1, m_nSlave = -1;
    std::string m_strPath;
    std::string m_strGot;
};

// The doc, the fake window, the scripted engine and the flow, with a turn clock the test sets.
class GameFlowTest : public RulesTest {
public:  // the cases of a table reach them
    void SetUp() override
    {
        RulesTest::SetUp();
        m_pDoc = std::make_unique<CTavrineDoc>();
        MakeFlow(CGameLinks{});
    }
    // A new document, window, engine and flow for the next case of a table.
    void Renew(const CGameLinks& links = CGameLinks{})
    {
        m_pFlow.reset();
        m_search = CScriptedSearch();
        m_view = CFakeView();
        m_pDoc = std::make_unique<CTavrineDoc>();
        MakeFlow(links);
    }
    void MakeFlow(const CGameLinks& links)
    {
        m_pFlow = std::make_unique<CGameFlow>(*m_pDoc, &m_search, links, m_view);
        m_pFlow->SetReceiver(&m_receiver);
        m_pFlow->TurnClock().SetNow([this] { return m_start + std::chrono::milliseconds(m_nClockMs); });
    }
    // A new game between the kinds from the even start, a series of nGames when above 1.
    void StartGame(int nKind0, int nKind1, int nGames = 1)
    {
        CNewGameConditions c = m_pFlow->BeginNewGame();
        c.nPlayerKind[0] = nKind0;
        c.nPlayerKind[1] = nKind1;
        c.strName[0] = "Sente";
        c.strName[1] = "Gote";
        c.nLevel[0] = c.nLevel[1] = 1;
        c.nStartIdx = 0;
        c.bRenzoku = nGames > 1;
        c.nRenzokuTotal = nGames;
        m_pFlow->NewGame(c);
    }
    CSST Usi(const std::string& usi) const
    {
        CSST sst;
        EXPECT_TRUE(sst.SetFromUSI(usi, m_pDoc->m_CurrentBoard)) << usi;
        return sst;
    }
    void Human(const std::string& usi) { m_pFlow->ExecuteHumanMove(Usi(usi)); }
    void EngineAnswers(const std::string& usi, const std::string& comment = "")
    {
        m_search.m_Script.push_back(usi);
        ASSERT_TRUE(m_search.Finish(comment)) << "no search runs for " << usi;
        m_pFlow->OnSearchFinish(RESULT_MOVE);
    }
    int Status() const { return m_pDoc->m_nGameStatus; }

    std::unique_ptr<CTavrineDoc> m_pDoc;
    CFakeView m_view;
    CScriptedSearch m_search;
    QueueReceiver m_receiver;
    std::unique_ptr<CGameFlow> m_pFlow;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    long long m_nClockMs = 0;
};

// The first player, to move, has entered with 28 points and ten pieces in the camp (its pawn on 9c may
// promote on 9b); the second player has nothing but its king.
inline const char* const kEnteringKingSfen = "RBGGSS3/4K4/PPPP5/9/9/9/9/9/8k b 10P 1";

}  // namespace gametest
