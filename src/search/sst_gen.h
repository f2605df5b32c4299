// The staged move generator of one search node: it hands out the node's moves one at a time, best-first
// by phases (the hash move, killers, recaptures, the pass, reply moves, then ever broader sets, last all
// board moves and all drops). Each phase generates its set, drops what an earlier phase gave out, scores
// the rest, cuts the poor ones against the node's threshold and gives each survivor its depth cost.
// Nodes far into the extension zone run only the forcing phases. At a split point the threads of the
// split draw from the node's one generator under its spin lock. Nothing here allocates.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "search/cache.h"
#include "search/cache_sst.h"
#include "search/ordering.h"

class CForm;

class CSSTGen {
public:
    enum { MODE_NORMAL = 0, MODE_TSUME_UKE = 1, MODE_TSUME_OUTE = 2 };
    static constexpr int NOCUT = -30000;
    static constexpr int LAST_PHASE = 31;
    static constexpr int CHECK_PHASE_BASE = 100;  // phase numbers of the in-check schedule

    int m_nCurPhase;
    int m_nPhaseSize;
    int m_nCutScore;
    int m_nBestScore;  // at a split point stored by any sharing thread without the lock: relaxed atomic access
    int m_bLastPhase;
    int m_bFullGen;
    CCacheCell m_HashCell;
    CCacheTsumeCell m_TsumeCell;
    int m_bDump;
    CSSTBase m_List;
    CSST m_SST[SST_LIST_MAX];
    int m_bInCheck;
    int m_nSide;
    int m_nPly;
    int m_nRestPoint;
    int m_nExtPoint;
    int m_nExtUnit;
    double m_dExtRatio;
    const CSST* m_pLastSST;
    const CSST* m_pPrevSST;
    CSSTKillerMoves m_Killers;
    const CForm* m_pOwnForm;
    const CForm* m_pForm[2];
    int m_bFirstRootMove;
    int m_bPvNode;
    int m_bParentPv;
    CSSTUniq m_Uniq;
    bool m_bUniqClean = true;  // m_Uniq as its constructor left it, empty: the first node need not clear it
    int m_nReadIndex;
    int m_nDrawCount;
    int m_nGenMode;
    COrderingAnalysis m_Analysis;  // the analysis and the scorer's copies of m_bThreat, m_bMoverThreatened
    CSST m_ThreatSST;
    int m_bThreat;
    int m_bMoverThreatened;
    int m_bListLoaded;
    int m_nCacheListStart;
    int m_nCacheListSize;
    std::uint32_t m_nReplyMove[2];
    std::uint8_t m_nLock;

    CSSTGen() : m_List(m_SST, SST_LIST_MAX) {}
    CSSTGen(const CSSTGen&) = delete;
    CSSTGen& operator=(const CSSTGen&) = delete;

    // Prepares a node of the normal search. Cell, killers and reply moves may be null.
    CSSTGen* Set(CBoard* pBoard, int bInCheck, int nPly, int nRestPoint, int nExtPoint, int nExtUnit,
                 const CSST* pLastSST, const CSST* pPrevSST, CCacheCell* pHashCell,
                 CSSTKillerMoves* pKillers, const CForm* pForm0, const CForm* pForm1, const CCacheSSTCell* pReply1,
                 const CCacheSSTCell* pReply2, int bThreat, int bMoverThreatened, int bFirstRootMove, int bPvNode,
                 int bParentPv, int nListStart, int nListSize);
    // Prepares a node of the mate search: nMode 1 defender, 2 attacker.
    CSSTGen* SetTsume(CBoard* pBoard, int bInCheck, int nPly, const CSST* pLastSST, CCacheTsumeCell* pTsumeCell,
                      CSSTKillerMoves* pKillers, int nMode, int nListStart, int nListSize);
    // The next move into out (non-zero), or the empty move and 0 when the generator is exhausted.
    int Next(CBoard* pBoard, CSST& out);

    // The move loop's writes between draws, under the generator's lock: the threat move found by the
    // pass (4 more analysis weight on its destination), and the switch to a node under mate threat
    // (the first switch lowers the cut threshold by 20).
    void SetThreatMove(const CSST& threat);
    void SwitchThreat();

    // The cut threshold of a node not in check, with the progress correction.
    static int CalcCutScore(int bThreat, int bPvNode, int bParentPv, int bFirstRootMove, int nPly, int nRestPoint,
                            int nExtPoint, int nProgress);
    // The defender's list and the first part of the in-check phase: captures of the checker,
    // interpositions, king escapes and interposing drops, without the moves already given out.
    void GenEvasionList(CBoard* pBoard);

private:
    void InitCommon(CBoard* pBoard, int bInCheck, int nPly, const CSST* pLastSST, CSSTKillerMoves* pKillers);
    int NextForNormal(CBoard* pBoard, CSST& out);
    int NextForCheck(CBoard* pBoard, CSST& out);
    int NextForTsumeUke(CBoard* pBoard, CSST& out);
    int NextForTsumeOute(CBoard* pBoard, CSST& out);
    // The mate-search list is kept in its stored order: loaded from the pool while the mate cell is
    // missing or already expanded.
    bool KeepsStoredOrder() const;
    int HandOutMateList(CSST& out, int nPhase, const char* szError);
    bool PhaseRuns(const CBoard& board, int nPhase) const;
    int RunPhase(CBoard& board, int nPhase);
    void Analyze(CBoard& board);

    // Phases (gen_phases.cpp); each leaves its moves in m_List and returns their number.
    int GenCache(CBoard& board);
    int GenKillers(CBoard& board);
    int GenToruMaxKoma(CBoard* pBoard);
    int GenRecapture(CBoard& board);
    int GenPass(CBoard& board);
    int GenReplyMove(CBoard& board, int nIndex);
    int GenCloseChecks(CBoard& board);
    int GenCheckDropPhase(CBoard& board);
    int GenThreatDefence(CBoard& board);
    int GenFollowUpCaptures(CBoard& board);
    int GenCapturesOf(CBoard& board);
    int GenPromotionPhase(CBoard& board);
    int GenPawnDrops(CBoard& board);
    int GenDiscovered(CBoard& board);
    int GenEscapesFromLast(CBoard& board);
    int GenHangingPiece(CBoard& board);
    int GenFormationMoves(CBoard& board);
    int GenPawnBlocks(CBoard& board);
    int GenKingDefence(CBoard& board);
    int GenThreatenedPiece(CBoard& board);
    int GenKingMoves(CBoard& board);
    int GenEscapes(CBoard& board);
    int GenAllMove(CBoard& board);
    int GenAllDrop(CBoard& board);
    int GenCheckEvasions(CBoard& board);
    int GenAllTsumeOute(CBoard& board);

    // Common steps of a phase after generation: de-duplication, scoring, selection with nKeep, the
    // optional drop rule, marking and depth costs.
    int FinishPhase(CBoard& board, int nKeep, bool bDropRule);
    int FinishFullPhase(CBoard& board);
    void Score(CBoard& board);
    int MarkAndCost();
    void KeepChecks(CBoard& board);
    void DumpList(CBoard& board);
};
