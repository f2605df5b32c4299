// The engine state object, reached through g_pEngineData: the root position of the current search, the
// hash tables, the evaluation cache, the twelve opening books, the formations and strategies, the
// evaluation parameters and progress weights, the settings of the current search, the reply-move tables
// and best-move statistics, and the game history that precedes the root. One instance lives from start-up
// to exit; it is never copied and nothing in it is resized after construction. The values the board and
// the evaluation read are declared by them (CBoardEngineValues, CEvalEngineValues) and filled here.
#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/engine_values.h"
#include "board/phase_param.h"
#include "eval/eval_cache.h"
#include "eval/eval_values.h"
#include "eval/form.h"
#include "eval/param_manager.h"
#include "opening/book.h"
#include "opening/strategy.h"
#include "search/cache.h"
#include "search/cache_sst.h"
#include "search/reply_table.h"

// The position under investigation: a search reaching it during that iteration reports it. The window
// sets it while searches may be running, and they compare it at every node: both sides go through Set and
// Matches, field by field as relaxed atomics (a search that meets it half set reports a node more or
// less, nothing worse). A plain copy is for when no search runs.
struct CCheckBoard {
    std::uint64_t m_nHash;
    std::uint32_t MochigomaPack;
    std::int32_t m_nSide;
    std::int32_t m_nIteration;

    void Set(std::uint64_t nHash, std::uint32_t nPack, int nSide, int nIteration)
    {
        std::atomic_ref<std::uint64_t>(m_nHash).store(nHash, std::memory_order_relaxed);
        std::atomic_ref<std::uint32_t>(MochigomaPack).store(nPack, std::memory_order_relaxed);
        std::atomic_ref<std::int32_t>(m_nSide).store(nSide, std::memory_order_relaxed);
        std::atomic_ref<std::int32_t>(m_nIteration).store(nIteration, std::memory_order_relaxed);
    }
    bool Matches(std::uint64_t nHash, std::uint32_t nPack, int nSide, int nIteration) const
    {
        auto load = [](const auto& field) {
            using T = std::remove_cvref_t<decltype(field)>;
            return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
        };
        return load(m_nHash) == nHash && load(MochigomaPack) == nPack && load(m_nSide) == nSide &&
               load(m_nIteration) == nIteration;
    }
    int Iteration() const
    {
        return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(m_nIteration)).load(std::memory_order_relaxed);
    }
};

// The root position m_Board, m_nLevel, m_bTsumeSearch, PhaseParam, m_ParamManager and m_EvalTPT are
// members of the evaluation's values and of the board's below them.
class CEngineData : public CEvalEngineValues {
public:
    static constexpr int HISTORY_MAX = 3000;             // the game record's capacity
    static constexpr std::uint32_t SENNICHITE_BYTES = 1u << 20;  // the repetition table, whatever HASH_SIZE says
    static constexpr int SOFT_CLEAR_LEVEL = 13;          // above it the normal tables keep their entries

    // Builds the whole object: formations and strategies loaded, hash tables sized from HASH_SIZE and the
    // installed memory, the evaluation cache, the parameters and the progress weights. Never fails as a
    // whole: every failed load or allocation is logged and construction goes on, and every data file that
    // could not be read whole is listed in m_DataWarnings. Large: allocate on the heap. The books stay
    // empty until LoadBooks.
    CEngineData();
    ~CEngineData();
    CEngineData(const CEngineData&) = delete;
    CEngineData& operator=(const CEngineData&) = delete;

    // Empties the twelve books (storage released) and reads "Data/BookNN.dat" into each; a book whose file
    // is missing or bad stays empty (the book logs why) and is listed in m_DataWarnings.
    void LoadBooks();
    // The same from another data folder (ending in "/"): its "BookNN.dat".
    void LoadBooks(const std::string& strDataDir);
    // Every book back to the empty state with its own index, storage released.
    void ResetBooks();
    // Every book emptied in memory, keeping its storage; no file is touched.
    void ClearBooks();
    // Zero-fill one reply table (0 or 1) or the best-move statistics; the locks are left alone.
    void ClearReplyTable(int nTable);
    void ClearBestMoveHistory();

    // 1 when every hash table and the move-list pool hold cells. A table whose full size could not be
    // had falls back to a smaller one; only when even the least failed does the engine refuse to search.
    int CanSearch() const;

    // The table preparation of a search start: the normal tables keep their entries with zeroed depths
    // when the level is above 13 and the kind is neither SEARCH_TSUME nor SEARCH_TSUME_UKE, or when a move
    // is analysed, else they are cleared; the mate tables are cleared when they hold entries, the
    // repetition table always; the move-list pool is emptied. The evaluation cache is left alone.
    void ClearForSearch(int nLevel, int nSearchKind, int bAnalyze);
    // Enters the game record before the root as the history: the positions after 0..n-1 moves from the
    // start position, counted in the repetition table; the book index from the start position.
    void SetInitialRecord(const CBoard* pStartBoard, const CSSTBase* pRecord, int nMoves);
    // The move played from the first earlier occurrence of the root position in which the side to move
    // held strictly more in hand; the empty move when there is none. pRecord is the list given to
    // SetInitialRecord.
    void FindAvoidMove(CSST& sst, const CSSTBase* pRecord) const;

    int m_nRootSide;                     // side to move at the root
    CCache m_CacheNormal[2];             // normal tables, by the side to move of the probed position
    CCache m_CacheTsumeOute;             // mate search, attacker nodes
    CCache m_CacheTsumeUke;              // mate search, defender nodes
    CCache m_CacheSennichite;            // repetition table of the game history
    CCacheSST m_CacheSST;                // move lists of the mate search
    CBook m_Book[CBook::BOOK_NUM];       // one book per start-position index
    CFormTable m_FormTable;              // formations of "Data/Form.dat"
    CStrategyManager m_StrategyManager;  // strategies of "Data/Strategy.dat"
    double m_dSeconds;                   // seconds given with the current search
    int m_bUseBook;
    int m_bRandom;                       // random book choice
    int m_bRandomBook;                   // book mode "ランダム定跡", written by the view
    int m_bBookSearch;
    int m_nSearchKind;                   // search kind of the current search (0, 1, 2 or 9)
    int m_bSennichiteSel;                // the engine may choose repetition
    int m_bNyuugyoku;                    // entering-king declaration in the search
    std::string m_strForm[2];            // requested strategy name per side
    CForm* m_pForm[2];                   // formation resolved for each side by the search; null: none
    int m_bBookEval;                     // 1 while a book-evaluation search runs
    CReplyMoveTable ReplyMoveTable[2];   // counter-move and follow-up tables, each with its lock
    CBestMoveHistory BestMoveHistory;    // best-move statistics with its lock
    CBoardKey m_History[HISTORY_MAX];    // positions of the game record before the root, oldest first
    int m_nHistoryCount;
    int m_nBookIndex;                    // start-position index of the record; -1 none of the set-ups
    CCheckBoard m_CheckBoard;            // all zero: no position under investigation
    // What the person using the program must be told about the engine's data, one Japanese line each:
    // the data folder missing, or each parameter, progress, formation or strategy file not read whole
    // (or holding no record), then the books that LoadBooks could not read, with what it costs the
    // play. Empty when all was read.
    std::vector<std::string> m_DataWarnings;

    // "BookNN.dat" of a start-position index.
    static std::string BookName(int nIndex);

private:
    void InitTables();
    void InitEvalCache();
    void LoadWeightsAndListWarnings();
    void ListBookWarnings(const std::string& strDataDir);
    std::size_t m_nFileWarnings = 0;  // the constructor's part of m_DataWarnings
};

// The engine state at its whole type: g_pEngineValues (board/engine_values.h) read as a CEngineData, so
// that it can never disagree with what the board and the evaluation read. Set by the application while
// the engine state exists (`g_pEngineData = new CEngineData;`), null before and after; it converts to
// CEngineData* and compares with pointers and nullptr like the pointer it stands for.
class CEngineDataRef : public CEngineValuesRef<CEngineData> {
public:
    CEngineDataRef& operator=(CEngineData* pEngine)
    {
        g_pEngineValues = pEngine;
        return *this;
    }
};

inline CEngineDataRef g_pEngineData;
