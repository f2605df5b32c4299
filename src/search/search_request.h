// The front door of the search: a request names what to search and how, the door builds the Start call
// from it, and the result comes back as one object, taken with the finish message (asynchronous) or
// returned (synchronous). The game, the tools and tavrine-cli reach the search through it.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/sst.h"
#include "platform/message.h"
#include "search/search.h"

class CStrategy;

// One search: the position and the game that led there, the kind, the strength and time, the threads,
// and the options of a game search.
struct CSearchRequest {
    CBoard m_Board{};                   // the position to search
    // The game's history: its start position and the moves played from there to m_Board (repetitions,
    // the move to avoid, the book of the start position). Without a start position there is no history.
    std::optional<CBoard> m_StartBoard;
    std::vector<CSST> m_Record;
    int m_nKind = SEARCH_NORMAL_TSUME;  // SEARCH_NORMAL, SEARCH_TSUME, SEARCH_TSUME_UKE, SEARCH_NORMAL_TSUME
    int m_nLevel = LEVEL_SECONDS;       // 1..47
    double m_dSeconds = 0;              // the thinking time of LEVEL_SECONDS
    int m_nThreads = 0;                 // search threads, at most the controller's records; 0: all of them
    // Pondering: the position after the opponent's predicted move, searched while the opponent thinks;
    // the move itself only names the search in the log.
    int m_bPredicted = 0;
    std::optional<CSST> m_PredictedMove;
    int m_nOwnTime = 0;                 // seconds used so far in the game by the side to move
    // The longest the search may think whatever the level (a game clock that must not fall); 0 none.
    double m_dMaxSeconds = 0;
    int m_nEnemyTime = 0;               // and by the opponent
    int m_bUseBook = 0;
    int m_bBookSearch = 0;
    int m_bRandom = 0;                  // random book choice
    int m_bSennichiteSel = 0;           // the engine may choose a repetition
    int m_bHint = 0;
    std::optional<CSST> m_AnalyzeMove;  // kifu analysis: the move played, valued beside the best one
    int m_bNyuugyoku = 0;               // entering-king declaration in the search
    std::string m_strForm[2] = {"全戦型", "全戦型"};  // the strategy asked of each side
};

// What a search found, copied from the controller before the finish message is posted.
struct CSearchResult {
    CSearchResult();

    int m_nResult;                      // RESULT_MOVE, RESULT_NO_MOVE, RESULT_ALL_LOSE, or another code when
                                        // there is none (SCORE_STOPPED: stopped; a mate search's own code)
    CSST m_sstBest;                     // no move: m_nSrcOwner 255
    CSST m_sstExpected;                 // the opponent's expected reply
    std::vector<CSST> m_PV;
    std::vector<CSST> m_TsumePV;        // the mate search's line
    std::string m_strComment;           // the comment for the game record
    int m_bBookMove;
    int m_bOnlyMove;
    int m_nTsumi;                       // mate search: 1 mate found (the defence search: the side to move
                                        // is mated), 0 proven none, -1 not run or not settled
    int m_nTsumiLen;                    // the mate's length in plies
    int m_bGoodMove;
    int m_bStopped;
    int m_bTsumero;                     // the threat check found a mate threat
    int m_bTsumeMismatch;
    const CStrategy* m_pStrategy;       // the strategy recognised, or null
    // Kifu analysis: the analysed move with its value (m_nResultScore), its line and the book text.
    CSST m_sstAnalyze;
    std::vector<CSST> m_AnalyzePV;
    std::string m_strAnalyzeComment;
    int m_nIteration;
    int m_nTsumeIteration;
    std::int64_t m_nNodes;              // the normal search's nodes, its mate probes and every share included
    std::int64_t m_nMateNodes;          // the root mate search's nodes
    std::int64_t m_nLeaves;             // the normal search's leaves, counted as its nodes are
    std::int64_t m_nMateLeaves;         // the root mate search's leaves
    std::int64_t m_nNps;
    double m_dSeconds;                  // the search's time
};

// The door of one controller. Start runs a search on the search thread: when it ends with a result,
// WM_SEARCH_FINISH (wParam 0, lParam the result code) reaches the receiver and the result waits in the
// door for TakeResult. A stopped search posts nothing; a predicted search posts nothing when it ends, and
// the next Start for its position adopts it without waiting: a running one goes on and posts once when it
// ends, one that has ended posts its result at once. Run searches in the calling thread
// and posts nothing. The door is the controller's receiver while its search runs; destroying it stops a
// search it started.
class CSearchDoor : public MessageReceiver {
public:
    CSearchDoor(CSearch& search, MessageReceiver* pReceiver);
    ~CSearchDoor() override;
    CSearchDoor(const CSearchDoor&) = delete;
    CSearchDoor& operator=(const CSearchDoor&) = delete;

    // Starts a search; a result not yet taken is dropped (its message is stale).
    void Start(const CSearchRequest& request);
    // Searches in the calling thread and returns the result. pStop, when given, is the caller's own stop
    // flag: raised before the search has begun, the search ends at once (a Stop from another thread that
    // came first finds nothing to stop).
    CSearchResult Run(const CSearchRequest& request, const std::atomic<bool>* pStop = nullptr);
    // Ends a running search; it posts nothing.
    void Stop();
    bool IsRunning() const;
    // The window the finish message goes on to; null drops it (the result still waits in the door).
    void SetReceiver(MessageReceiver* pReceiver) { m_pReceiver.store(pReceiver); }
    // The result of the search whose WM_SEARCH_FINISH came; false when none waits. Taken once.
    bool TakeResult(CSearchResult& out);
    // Waits for the search started by Start to end of itself and returns its result, whether it posted
    // one or not (stopped: SCORE_STOPPED).
    CSearchResult Wait();

    // The controller posts here: the result is copied, then the message goes on to the receiver.
    void post(UINT nMsg, WPARAM wParam, LPARAM lParam) override;

private:
    void Prepare(const CSearchRequest& request);
    void CallStart(const CSearchRequest& request, int bSync);

    CSearch& m_Search;
    std::atomic<MessageReceiver*> m_pReceiver;  // read by the search thread when it posts
    // The predicted move a search names; two places, so that a new request never writes the one a
    // running search may still read.
    CSST m_PredictedStore[2];
    int m_nPredictedSlot = 0;
    std::mutex m_ResultLock;
    std::optional<CSearchResult> m_Result;
};
