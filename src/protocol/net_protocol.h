// The network game protocol as a session on the game: every line of the peer goes in through OnLine, and
// what the protocol does (lines sent, the link closed, the game started or ended, the chat window fed) goes
// out through INetProtocolHost. The protocol state and the connection data live in the document
// (m_nTcpState, m_nTcpMode, the TCP fields); the session keeps only what the exchange itself collects.
// User-interface thread only.
#pragma once
#include <string>
#include <vector>

class CTavrineDoc;

// The protocol states of the document's m_nTcpState.
enum {
    TCP_STATE_CLOSED = 0,            // no exchange under way
    TCP_STATE_WAIT_LOGIN = 1,        // server: listening, waiting for "LOGIN "
    TCP_STATE_WAIT_LOGIN_REPLY = 2,  // client: "LOGIN" sent, waiting for "LOGIN:"
    TCP_STATE_WAIT_SUMMARY = 3,      // client: logged in, waiting for the game summary
    TCP_STATE_WAIT_AGREE = 4,        // server: summary sent, waiting for "AGREE"
    TCP_STATE_WAIT_START = 5,        // client: "AGREE" sent, waiting for "START"
    TCP_STATE_WHO_LIST = 6,          // client, extended: "%%WHO" sent, collecting the waiting players
    TCP_STATE_LOGIN_ONLY = 7,        // login only: "LOGIN" sent, waiting for "LOGIN:"
    TCP_STATE_LOGIN_ONLY_EXT = 8,    // login only: logged in, waiting for "##[LOGIN] +OK"
    TCP_STATE_CHAT = 9,              // login only: extended login confirmed, chat only
    TCP_STATE_GAME = 10,             // the game is running
};

// The time rule of one side in a game summary, in seconds (the side's Time_Unit applied, each value at
// most RECORD_SECONDS_MAX); what the summary did not give stays 0. bGiven: a Total_Time line came.
struct SNetTimeRule {
    bool bGiven = false;
    double dTotal = 0;
    double dByoyomi = 0;
    double dIncrement = 0;
};

// A move's time as a game server or a peer gave it, in the game's whole seconds.
struct SNetMoveTime {
    bool bTimed = false;  // the line carried ",T<n>" ("T0" included)
    int nSeconds = 0;     // what the mover's total grows by
};

// What the protocol asks of the game, the window and the link.
class INetProtocolHost {
public:
    virtual ~INetProtocolHost() = default;

    // ---- The link.
    // Sends one text (its "\n" included); false when it did not go out (the link logs why).
    virtual bool SendLine(const std::string& text) = 0;
    // Waits nWaitMs (0: not at all) and closes the connection.
    virtual void CloseLink(int nWaitMs) = 0;
    // The link's extended-mode flag (the keep-alive reads it).
    virtual void SetLinkExtMode(int bExtMode) = 0;

    // ---- The game.
    // The login and the summary are done and the guard let the game in: it begins (or the next game of
    // a series).
    virtual void GameStart() = 0;
    // Why no game may begin now (the engine is taken, another game runs, a box or dialog of the person's
    // is open), or empty: the one guard on every way into a game. A summary is then answered "REJECT";
    // at "START" (as the server, at the client's "AGREE") the game is refused with GameRefused.
    virtual std::string GameRefusal() { return {}; }
    // "START" came (or, as the server, "AGREE") but the game may not begin: the connection is given up
    // and the person told why; the state is 0.
    virtual void GameRefused(const std::string& reason) = 0;
    // The exchange before a game ended without one (a refusal, a rejected summary, a failed send, no game
    // chosen); the state is 0 and the link may still be open. reason: what the person is told, empty when
    // the person chose it or was told already.
    virtual void ExchangeEnded(const std::string& reason) = 0;
    // A game server repeated this program's last move: the server accepted it.
    virtual void OwnMoveEchoed() = 0;
    // An end-of-game word or a move of the network opponent, checked and executed by the game.
    virtual void ProcessReceivedMove(const std::string& line, int nEval) = 0;
    // The reason of a game server's last reason line (0 none, 1..7), used by the result word after it.
    virtual void SetTcpResultReason(int nReason) = 0;
    // The peer ("%CHUDAN") or the game server ("#CHUDAN") suspended the running game: it ends there,
    // its record closed as interrupted. reason: what the person is told.
    virtual void GameSuspended(const std::string& reason) = 0;

    // ---- The window.
    // Status-bar pane 0.
    virtual void SetStatusText(const std::string& text) = 0;
    // A message box with OK: refusals and errors the person must see.
    virtual void ShowMessage(const std::string& text) = 0;
    // A line of the record list (0 the start line, n move n); empty when there is no such line.
    virtual std::string GetKifuLine(int nLine) = 0;
    virtual void ReplaceKifuLine(int nLine, const std::string& line) = 0;

    // ---- The chat window and the game-name choice.
    virtual bool IsChatWindowShown() = 0;
    virtual void ShowChatWindow() = 0;
    // A chat line of the server (its text, "\r\n" appended), coloured by its sender.
    virtual void ChatLine(const std::string& text) = 0;
    // A text appended in a colour (COLORREF).
    virtual void ChatAppend(const std::string& text, unsigned nColour) = 0;
    // Own name on the server; empty: chatting not available.
    virtual void SetChatUser(const std::string& user) = 0;
    // The modal game-name dialog over the entries; false when cancelled, else the chosen entry.
    virtual bool ChooseGameName(const std::vector<std::string>& entries, std::string* pChosen) = 0;
};

class CNetProtocol {
public:
    CNetProtocol(CTavrineDoc& doc, INetProtocolHost& host);
    CNetProtocol(const CNetProtocol&) = delete;
    CNetProtocol& operator=(const CNetProtocol&) = delete;

    // One line of the peer, as the link handed it over (without its line end).
    void OnLine(const std::string& line);

    // The server confirmed the extended login ("##[LOGIN] +OK") since the last plain "LOGIN:" reply.
    int IsExtLogin() const { return m_bTcpExtLogin; }
    // The time rule of side nSide (0 "+", 1 "-") in the last summary received or sent.
    SNetTimeRule TimeRule(int nSide) const;
    // The seconds the server's clock has charged side nSide in this game: the sum of the times its
    // moves came with, exact (not cut to whole seconds).
    double ServerSeconds(int nSide) const;
    // A move of side nSide came with this line from the server or the peer: its ",T<n>" counted in the
    // side's Time_Unit on the server's clock, and the whole seconds the side's total grows by. A time
    // past RECORD_SECONDS_MAX is taken as that bound and logged.
    SNetMoveTime ChargeMoveTime(int nSide, const std::string& line);
    // The time an opponent's resignation came with ("%TORYO,T<n>", charged as a move's), for the entry
    // the game records for side nSide; given once, then none until the next one arrives.
    SNetMoveTime TakeResignTime(int nSide);

    // After a "LOGOUT" the link closes in the background once the line went out, giving the peer this long
    // to close its side (0: closed at once).
    int m_nLogoutWaitMs = 200;

    // The most entries of "game_waiting" players one "%%WHO" answer keeps; further ones are dropped.
    static constexpr int WHO_LIST_MAX = 256;
    // The most bytes of a summary's position (rows, hands, side and the moves of a resumed game) kept;
    // a longer position is refused.
    static constexpr std::size_t SUMMARY_POSITION_MAX = 256 * 1024;

private:
    // The entry's routing and the shared steps (net_protocol.cpp).
    void Log(const std::string& text, unsigned nColour = 0x000000, int nLevel = 0);
    // Sends one text; when it does not go out the person is told (szWhat names the line), the link is
    // closed and the exchange ends in state 0. False then.
    bool Send(const std::string& text, const char* szWhat);
    // "LOGOUT" (its failure does not matter: the link closes anyway), the pause, the close.
    void LogoutAndClose(int nWaitMs);

    // Server role (net_protocol_server.cpp): states 1 and 4.
    void OnWaitLogin(const std::string& line);
    void EndWithoutLogin(const std::string& reason);
    void RefuseLogin(const std::string& reason);
    bool SendSummary();
    void OnWaitAgree(const std::string& line);

    // Client role (net_protocol_client.cpp): states 2/7, 3/8 and 5.
    void OnLoginReply(const std::string& line);
    void OnSummaryLine(const std::string& line);
    void OnSummaryEnd();
    void RejectOffer(const std::string& why);
    void OnTimeLine(const std::string& line);
    void OnTimeUnit(const std::string& text);
    void LogTimeRuleBounds();
    void ResetTimes();
    void OnWaitStart(const std::string& line);
    // The guard once the game is to begin (both roles); false, with the game refused, when it may not.
    bool GameMayBegin();

    // The summary's position and the offer taken into the document (net_protocol_position.cpp).
    void OnSummaryPosition();
    void TakeOffer();
    void TakeOfferSides();
    void TakeOfferPosition();
    void RecordSummaryMoves(const std::vector<std::string>& moves);

    // Moves, results and the time echo while the game runs (net_protocol_game.cpp).
    void OnGameLine(const std::string& line);
    void CorrectTimeFromEcho(const std::string& line);
    void ChargeResignTime(const std::string& line);
    void CorrectRecordedTime(int nMover, const std::string& line);
    void RewriteKifuTime(int nLine, int nSeconds, int nTotal);

    // The extended mode (net_protocol_ext.cpp).
    bool OnChatServerLine(const std::string& line);
    void OnExtLogin();
    void OnWhoListLine(const std::string& line);
    void OnWhoListEnd();
    void StopBeforeGame(const std::string& logText);
    void SendGameName(const std::string& name, const std::string& sign, int bSideFree);

    CTavrineDoc& m_Doc;
    INetProtocolHost& m_Host;
    // The game summary being received, or the one agreed to and waiting for "START". Nothing of it
    // reaches the document before the game is taken: an offer refused, rejected or given up leaves the
    // start position, the record, the names and the sides as they were.
    struct SOffer {
        std::string strName[2];           // Name+ and Name-
        char cYourTurn = '\0';            // the side the server gives this program, '\0' none given
        bool bGameId = false;
        std::string strGameId;
        std::string strPositionLines;     // the position lines collected since "BEGIN Position"
        bool bPosition = false;           // a position came: it becomes the start
        std::string strPosition;          // its text without the moves of a resumed game
        std::vector<std::string> moves;   // the moves of a resumed game, checked
        // The position cannot be set up: the game is rejected, since it would start from another
        // position than the server's.
        bool bRefused = false;
    };
    SOffer m_Offer;
    int m_bTcpExtLogin = 0;
    // Each side's clock: its rule in the counts of the summary's Time block, its unit, and what the
    // server charged it so far. A "BEGIN Time+" or "BEGIN Time-" block sets one side, other lines both.
    struct SSideTime {
        SNetTimeRule counts;         // in units
        long long nUnitMs = 1000;    // milliseconds per unit
        long long nUsedUnits = 0;    // the server's clock, at most RECORD_SECONDS_MAX seconds
        SNetMoveTime resign;         // an opponent's resignation received and not yet recorded
    };
    SSideTime m_Time[2];
    int m_nTimeBlock = -1;               // the Time block being read: 0 "Time+", 1 "Time-", -1 both sides
    std::vector<std::string> m_strWhoList;  // the waiting players of the last "%%WHO" answer
};
