// CGameFlow: the game flow of the board view. It starts games, hands the turn to the mover (the person,
// the engine, a serial-port or thinking-library opponent, a network peer), executes every move whoever
// made it, records the closing entries, ends games and runs series of them. It holds no window: it
// draws and asks through IGameView and reaches the engine through IGameSearch. User-interface thread only.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/sst.h"
#include "game/turn_clock.h"
#include "platform/message.h"

class CTavrineDoc;
class CBoard;
class CNetHost;
class CNetProtocol;
class CComPort;
class CTcp;
class CSikouDll;
class IGameSearch;
class IGameView;
struct CSearchRequest;
struct CSearchResult;

// The links to remote players; any may be null (no such link).
struct CGameLinks {
    CComPort* pComPort[2] = {nullptr, nullptr};  // by side: the link of the side's serial-port player
    CTcp* pTcp = nullptr;
    CSikouDll* pSikouDll = nullptr;
};

// Where the flow finds and keeps its files.
struct CGameFiles {
    std::string strEvenBoard = "EvenBoard.txt";  // the start-position list, relative to the working directory
    std::string strKifFolder;                    // the series records; empty: the program folder's "KIF"
    // A device path per side in place of "COM<n>" of the document (an adapter's node, a pty in tests).
    std::string strComDevice[2];
    // The thinking library, loaded when a game first chooses it; empty: the one in the program folder.
    std::string strSikouLibrary;
};

// The login dialog's values for the login-only command.
struct CTcpLoginValues {
    int bKeepPasswd = 0;
    std::string strPassword;
    std::string strAddress;
    int nPort = 0;
    std::string strUser;
};

// The new-game dialog's choices, copied into the document by CGameFlow::NewGame.
struct CNewGameConditions {
    int nPlayerKind[2] = {0, 1};
    std::string strName[2];
    int nLevel[2] = {1, 1};
    std::string strForm[2] = {"全戦型", "全戦型"};
    int nComPort[2] = {1, 2};
    int nStartIdx = 0;
    int bUseBook = 1;
    int bBookSearch = 0;
    int bRandom = 0;
    int bExpectThink = 0;
    int bNyuugyoku = 1;
    int bSennichiteSel = 0;
    int bKifCommentDisp = 0;
    int nTcpMode = 0;
    std::string strTcpClientIp;
    int nTcpClientPort = 0;
    int nTcpServerPort = 0;
    std::string strTcpUserName;
    std::string strTcpPassword;
    int bTcpKeepPasswd = 0;
    int bTcpExtMode = 0;
    int nTcpGameNameMode = 0;
    std::string strTcpGameName;
    int bTcpGameNameNoSpecifi = 0;
    int bTcpChangeSide = 0;
    int bRenzoku = 0;
    int nRenzokuTotal = 1;
    int bEvenBoard = 0;
};

class CGameFlow {
public:
    CGameFlow(CTavrineDoc& doc, IGameSearch* pSearch, const CGameLinks& links, IGameView& view);
    ~CGameFlow();
    CGameFlow(const CGameFlow&) = delete;
    CGameFlow& operator=(const CGameFlow&) = delete;

    void SetFiles(const CGameFiles& files) { m_Files = files; }
    // The window that receives the links' and the engine's messages (the links are opened with it).
    void SetReceiver(MessageReceiver* pReceiver) { m_pReceiver = pReceiver; }

    // ---- Moves (execute.cpp). nSeconds 0: measured by the turn clock; EXECUTE_NO_SECONDS: none at all.
    static constexpr int EXECUTE_NO_SECONDS = -1;
    void ExecuteMove(CSST move, int nSeconds);
    void SpecialMove(int nCode);
    // A person's checked move from move input.
    void ExecuteHumanMove(const CSST& move) { ExecuteMove(move, 0); }

    // ---- Start and end (start.cpp, end.cpp).
    void GameStart();
    void GameEnd();
    // The engine's search for the side to move of the position.
    void StartSearch(const CBoard& board, int bPonder, const CSST* pPonderMove = nullptr);
    void StartComReceive();

    // ---- Worker messages (search_finish.cpp, remote.cpp): each acts only in the status that expects it.
    void OnSearchFinish(LPARAM lParam);
    void OnSerialReceived(WPARAM wParam, LPARAM lParam);
    void OnSikouFinish(LPARAM lParam);
    // A remote player's line: an end-of-game word or a CSA move.
    void ProcessReceivedMove(const std::string& line, int nEval);
    // The reason of a game server's last reason line (0 none, 1..7).
    void SetTcpResultReason(int nReason) { m_nTcpResultReason = nReason; }

    // ---- The network game (network.cpp): the link's lines go to the protocol session.
    // WM_TCP_RECEIVED of the TCP link (wParam the link, lParam the connection's generation).
    void OnTcpReceived(WPARAM wParam, LPARAM lParam);
    // WM_TCP_CLOSED of the TCP link: its connection ended by itself (network_link.cpp).
    void OnTcpClosed(WPARAM wParam, LPARAM lParam);
    // The protocol's exchange before a game ended without one; reason: what the person is told.
    void OnNetworkExchangeEnded(const std::string& reason);
    // The peer or the game server suspended the running game: it ends as interrupted.
    void OnNetworkGameSuspended(const std::string& reason);
    // The record so far is the game server's: the position it gave, or this program's move it repeated.
    void MarkRecordAccepted();
    // Clock ticks (500 ms) a client of the one-to-one server has to log in and agree, or a server has to
    // answer this program's LOGIN, before it is given up.
    int m_nLoginTimeoutTicks = 60;
    // A network game's start under way, with no game yet: this program connects to its peer (as the
    // client), or listens for one (as the one-to-one server); NONE otherwise.
    enum class ENetStart { NONE, CONNECTING, LISTENING };
    ENetStart NetworkStartStage() const;
    // "停止" while a network game's start is under way: the attempt given up, the link closed, no game.
    void CancelNetworkStart();
    // The login dialog's values for "TCP通信 LOGINのみ": kept in the document and the settings, a connected
    // game server logged out, and a client connection in the extended mode started (state 7).
    void TcpLoginOnly(const CTcpLoginValues& values);
    // "TCP通信 LOGOUT": "LOGOUT" sent and the link closed (game server connections only).
    void TcpLogout();
    // The login dialog's values from the document.
    CTcpLoginValues LoginValuesFromDoc() const;
    bool CanTcpLoginOnly() const;
    bool CanTcpLogout() const;
    // The protocol session on the flow's link (its logout pause is the one of the commands here too).
    CNetProtocol& NetProtocol() { return *m_pProtocol; }

    // ---- The 500 ms timer (clock.cpp).
    void OnTimer();

    // ---- Resume, stop and the record cursor (navigation.cpp).
    // where: 0 stay, ±1, ±10, 2 the last move, -2 the start, 1000 + n move n.
    void GoToMove(int nWhere, int bSaveComment);
    void OnResume();
    // A person's click on the board of an interrupted game: resumes, asking first when moves after the
    // cursor would be dropped. False when the person declined.
    bool OnResumeFromBoard();
    // "停止": play stops at the cursor; a network game's start under way is given up.
    void OnStop();
    // The navigation steps of the menu and keys.
    void GoToFirst() { GoToMove(-2, 1); }
    void GoBack10() { GoToMove(-10, 1); }
    void GoBack() { GoToMove(-1, 1); }
    void GoForward() { GoToMove(1, 1); }
    void GoForward10() { GoToMove(10, 1); }
    void GoToLast() { GoToMove(2, 1); }

    // ---- Commands (commands.cpp).
    // Before the new-game dialog: everything stopped, the document's conditions for the dialog.
    CNewGameConditions BeginNewGame();
    // The conditions the document holds now (the dialog may have written them there itself).
    CNewGameConditions ConditionsFromDoc() const;
    // After the dialog's OK: the conditions into the document, logged, saved, the game started.
    void NewGame(const CNewGameConditions& conditions);
    void OnResign();
    void OnDeclareWin();
    // The record is full at a person's move: a box says so, then the game ends as interrupted, unless it
    // ended or another began while the box was open.
    void EndAtMoveLimit();
    bool CanResign() const;
    bool CanDeclareWin() const;
    bool CanResume() const;
    bool CanStop() const;
    // The TCP link is connected and the network game on it runs: nothing may interrupt it.
    bool IsNetworkGameRunning() const;
    // The three backward and the three forward steps: the cursor can move that way and no network
    // game runs.
    bool CanGoBack() const;
    bool CanGoForward() const;
    // "再開" with no game: the window runs the new-game dialog (set by the window).
    std::function<void()> m_fnRunNewGameCommand;

    // ---- The one guard on every way into a game (new game, 再開, a click on the board of a stopped
    // game) and on the engine's other users (game_flow.cpp).
    // Why no game may start now (a tool uses the engine), or empty; set by the window.
    std::function<std::string()> m_fnGameEntryBlocker;
    // Empty when a game may start or resume now, else the reason.
    std::string GameEntryRefusal() const;
    // True, with the reason shown, when no game may start or resume now.
    bool RefuseGameEntry();
    // A game runs, a series waits for its next game, or a network game waits for its connection stage:
    // no tool may take the engine.
    bool IsGameUnderWay() const;
    // Why a study search may not start now (the game's engine is thinking), or empty.
    std::string AnalysisRefusal() const;
    // Why a command that takes the engine for a run of searches of its own (the benchmark, the kifu
    // analysis) may not start now: a game is under way (IsGameUnderWay). Empty when it may.
    std::string GameToolRefusal() const;

    // ---- A game the protocol starts (net_host.cpp): why it may not begin now, or empty. The same guard
    // as every other way into a game; no game of this program's own may be running, and no box or
    // dialog of the person's may be open.
    std::string NetworkGameRefusal() const;
    // "START" came but the game may not begin: the link is given up, nothing of the game starts.
    void RefuseNetworkGame(const std::string& reason);

    // ---- Analysis searches and the search tree (analysis.cpp).
    // The document's analysis level and time set, then an analysis search of the position on the board
    // with the view as its window: the search reports its result, its move is not played.
    // False, with nothing started, while the game's engine is thinking (AnalysisRefusal).
    bool StartAnalysisSearch(int nKind, int nLevel, double dSeconds);
    // The engine's five hash tables cleared; a running search is stopped first as "中断" stops it.
    void ClearEngineHashTables();
    // The engine's search (a study search, with no game under way) stopped and its thread joined, its
    // result dropped: the engine is free for a tool's worker. The board and the record stay.
    void StopSearch();
    // A node of the search tree on the board: the search stopped, a running game interrupted with its
    // record ending at the position on the board (with no game the record is kept whole), then the path's
    // move texts (root first, up to the first empty one, at most nCount) made from the record cursor's
    // position without being recorded; its hash is logged.
    void ShowTreeNode(const std::string* pPath, int nCount);

    // ---- State the window reads.
    CTurnClock& TurnClock() { return m_TurnClock; }
    int GetGeneration() const { return m_nGeneration; }
    const std::string& GetEvenBoardText() const { return m_strEvenBoard; }
    int GetEvenBoardCount() const { return static_cast<int>(m_EvenBoards.size()); }

private:
    // game_flow.cpp
    void Log(const std::string& text, unsigned nColour, int nLevel) const;
    void ShowAnalysisAnswer(const CSearchResult& result);
    std::string PlayerName(int nSide) const;
    // A result: counted in a series, else shown in the result window when bShow; then logged.
    void ReportResult(const std::string& text, bool bShow = true, int nLogLevel = 0);
    std::string WinText(const char* szPrefix, int nWinner) const;
    std::string SennichiteText() const;
    // The text on the link of the mover's opponent when it is a serial-port or network player.
    void SendToOpponent(int nMover, const std::string& text);
    void SetStatusFromSideToMove();
    void StartMover();
    bool RecordIsFull() const;
    void EndAtRecordLimit();
    // The record ends with a closing entry (投了, 中断, a verdict): its game has had its one end.
    bool RecordIsClosed() const;
    // Play goes on from the record cursor: a closing entry just before it no longer holds.
    void ReopenAtCursor();
    // execute.cpp
    void ComparePrediction(const CSST& move);
    void SendMove(const CSST& move, int nMover);
    void LogStrategy(const CSST& move, const CBoard& board) const;
    void AppendMoveLine(const CSST& move, int nSeconds, int nTotal);
    bool EndByDeclaration();
    bool EndByRepetition();
    void CloseByRepetition(int nResult);
    // start.cpp
    // The hash tables and the evaluation cache cleared for a new search. Never under a running one: the
    // search that runs (a predicted-move search, a study search) is stopped and joined first, and what it
    // would have reported is dropped.
    void ClearTablesForNewSearch();
    // The request of a game search for the side to move of the position (pPonderMove: a predicted-move
    // search after that move).
    CSearchRequest MakeSearchRequest(const CBoard& board, const CSST* pPonderMove) const;
    bool PrepareEvenBoard();
    // The list's next slot becomes the position in use.
    void TakeNextEvenBoard();
    // The document set up from the position in use; false, with the list's entry named on the screen,
    // when it cannot be (bSeries: the series ends).
    bool SetUpEvenBoard(bool bSeries);
    // The window title: the game's, in a series with the engine's results so far.
    std::string SeriesTitle() const;
    void FailStart();
    // network_start.cpp
    void StartNetworkStage();
    // The status-bar text while the start waits for the peer.
    std::string NetworkStartText() const;
    void StartFirstNetworkGame();
    void StartNextNetworkGame();
    void SendLoginAgain();
    bool OpenComPorts();
    bool InitSikouDll();
    void LogStartReport();
    void LogSeriesLine() const;
    // end.cpp
    void LogEndReport();
    void SaveSeriesRecord();
    void CloseLinks();
    void StartNextSeriesGame();
    void ContinueNextSeriesGame();
    // search_finish.cpp
    void EngineResigns(int nSide, bool bRecordLimit);
    bool EndByRepetitionAfterEngine();
    void StartPonder(const CSST& expected);
    // remote.cpp
    void Interrupt() { GoToMove(0, 1); }
    void CloseByWord(const std::string& text, int nCode);
    // A remote player's "%KACHI" on its turn, judged here (a game server's own verdict is awaited).
    void JudgeReceivedDeclaration();
    // This program declares against a game server: "%KACHI" goes out and the game waits for the
    // server's verdict, which ends it. False, nothing done, when the opponent is no game server.
    bool DeclareToServer();
    void TakeBackOne();
    // A network peer's "%TORYO" while this side is to move: held until the peer's turn (true), when
    // EndByHeldResignation closes the game with it.
    bool HoldPeerResignation();
    bool EndByHeldResignation();
    void ReceiveMoveLine(const std::string& line, int nEval);
    // The side of the network player, -1 when neither side is one.
    int NetworkSide() const;
    // A remote player's move that the rules refuse: judged by this program's role and the player's kind.
    void RefuseRemoteMove();
    // network.cpp
    void LogoutAndClose();
    // network_link.cpp
    bool IsOneToOneServer() const;
    void ListenAgain(const std::string& why);
    void EndNetworkStart(const std::string& reason);
    // The running network game ends where it stands, its record closed as interrupted (the link went:
    // bLinkLost; or the peer or the server suspended it).
    void StopNetworkGame(const std::string& reason, bool bLinkLost);
    void KeepGameForHeldResignation(const std::string& reason, bool bLinkLost);
    void WatchServerLogin();
    // network_time.cpp: the longest the engine of nSide may think by the server's clock; 0 no bound.
    double NetworkThinkingCap(int nSide) const;
    // remote.cpp
    void DropUnacceptedMoves();
    void EndByServerResult(const std::string& word);
    // navigation.cpp
    void MoveCursor(int nWhere, int bSaveComment, bool bTellOpponent);
    // commands.cpp
    // The game under way, taken before a box: while a box is open the event loop runs, and a peer's or a
    // server's end, the clock or a series may end that game or begin another.
    struct SGameMark {
        int nGeneration;
        int nLastMove;
        int nStatus;
    };
    SGameMark MarkGame() const;
    // After the box: the game is still the one marked, where it was.
    bool IsSameGame(const SGameMark& mark) const;
    void LogConditions(int nStartIdx) const;
    // The lasting conditions into the settings file (pondering as the dialog had it); a failure is shown.
    void SaveConditions(int bExpectThinkChosen) const;

    CTavrineDoc& m_Doc;
    IGameSearch* m_pSearch;
    CGameLinks m_Links;
    IGameView& m_View;
    CGameFiles m_Files;
    MessageReceiver* m_pReceiver = nullptr;
    CTurnClock m_TurnClock;

    CSST m_sstPredicted;                 // the expected reply reported with the engine's last move
    std::string m_strNextComment;        // the engine's reading, stored with its move
    std::string m_strEngineReading;      // the reading of the move being executed
    int m_nTcpResultReason = 0;
    int m_nTcpAcceptedMoves = 0;         // the record's length a game server has confirmed
    bool m_bVerdictPending = false;      // this program declared to a game server and awaits its verdict
    bool m_bPeerResignHeld = false;      // the network peer resigned off its turn: its turn ends the game
    int m_nLoginWaitTicks = 0;           // ticks the one-to-one server's client has had to log in
    std::int16_t m_nLastBestScore = 0;   // the engine's last move: its score and line, for the extended mode
    std::string m_strLastPvCsa;
    int m_nKeepAliveTicks = 0;
    int m_nGeneration = 0;               // grows with every started game: results of older games are dropped
    int m_nSearchTag = -1;               // the generation of the running game search, -1 none
    int m_bPondering = 0;                // the running search is a predicted-move search
    bool m_bSeriesGamePending = false;   // a series' next game is due (a pause before it may run)
    int m_nAnalysisKind = 0;             // the search kind of the latest analysis search
    std::vector<std::string> m_EvenBoards;
    std::vector<int> m_EvenBoardEntries;  // by slot: the number of its block in the file (1 the first)
    int m_nEvenBoardIdx = 0;
    int m_nEvenBoardEntry = 0;            // the block number of the position in use
    std::string m_strEvenBoard;
    // Held apart so that the protocol's names stay out of the flow's users.
    std::unique_ptr<CNetHost> m_pNetHost;  // before the protocol session, which keeps a reference to it
    std::unique_ptr<CNetProtocol> m_pProtocol;
};

// The start-position list: the blocks between "<BOARD>" and "</BOARD>" lines, '#' lines skipped. False
// with the reason when the file cannot be read or holds no block, or a block is longer than a slot.
bool ReadEvenBoardList(const std::string& path, std::vector<std::string>* pBoards, std::string* pError);
// The local date and time now.
std::tm LocalTimeNow();
// The evaluation word of a score from the mover's point of view.
const char* EvaluationWord(int nMoverScore);
