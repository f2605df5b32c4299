// The staged generator's set-up, cut threshold and drawing: the phase schedule of the normal search
// with its gates, the in-check schedule and the two mate-search modes. What each phase generates is in
// gen_phases.cpp.
#include "search/sst_gen.h"

#include <algorithm>

#include "search/engine_data.h"
#include "shared/info_window.h"
#include "shared/utility.h"

namespace {

// A null reply stores CCacheSSTCell::NO_MOVE, so both reply slots always hold a word: a move or
// the empty marker.
void SetReply(std::uint32_t& word, const CCacheSSTCell* pReply)
{
    word = pReply != nullptr ? pReply->ToWord() : CCacheSSTCell::NO_MOVE;
}

// RAII holder of the generator's spin lock for one draw.
class CGenLock {
public:
    // The constructor spins until it takes the byte and the destructor releases it, so the lock is
    // given back on every return path of Next, SetThreatMove and SwitchThreat. Copying is deleted,
    // so no second holder can release it again.
    explicit CGenLock(std::uint8_t* pLock) : m_pLock(pLock) { SpinLock(m_pLock); }
    ~CGenLock() { SpinUnlock(m_pLock); }
    CGenLock(const CGenLock&) = delete;
    CGenLock& operator=(const CGenLock&) = delete;

private:
    std::uint8_t* m_pLock;
};

// The phase numbers without a phase of their own: the schedule only passes on (PhaseRuns' default).
constexpr std::uint32_t kPassOnPhases = 1u << 10 | 1u << 16 | 1u << 19 | 1u << 21 | 1u << 22 | 1u << 23 | 1u << 24;

}  // namespace

// Set and SetTsume both run this reset first and then overwrite the fields of their own mode.
// m_nCurPhase -1 makes the first step of NextForNormal land on phase 0, and m_nReadIndex -1 keeps
// the read loops idle until a phase has filled the list.
void CSSTGen::InitCommon(CBoard* pBoard, int bInCheck, int nPly, const CSST* pLastSST, CSSTKillerMoves* pKillers)
{
    m_List.Bind(m_SST, SST_LIST_MAX);
    m_Killers.Bind(m_Killers.m_Killer, KILLER_MAX);
    m_Killers.m_nLock = 0;
    // A generator made for this node (the search makes one per node) has its set empty already.
    if (!m_bUniqClean)
        m_Uniq.Clear();
    // From here on the flag stays false, so a generator reused for a later node clears its set
    // when it is next initialised.
    m_bUniqClean = false;
    // The record is reset in full right before an analysis; until then the scorer reads only the analysed
    // flag and the enemy castle, so those start from their reset values here and never carry over
    // from the position the generator served before.
    m_Analysis.m_Analysis.m_bAnalyzed = 0;
    m_Analysis.m_Analysis.m_nEnemyFormID = -1;
    m_Analysis.m_Analysis.m_nEnemyGroupID = -1;
    m_Analysis.m_Analysis.m_dEnemyCastleScore = 0.0;
    m_Analysis.m_bThreat = 0;
    m_Analysis.m_bMoverThreatened = 0;
    m_TsumeCell.m_nFlags = 0;
    m_TsumeCell.m_nLock = 0;
    // The killer table is copied while its lock is held, so writers that take the same lock cannot
    // change it in the middle of the copy.
    if (pKillers != nullptr) {
        pKillers->Lock();
        m_Killers.Set(pKillers);
        pKillers->Unlock();
    }
    m_ThreatSST.Clear();
    m_ThreatSST.m_nGetIndex = NO_INDEX;
    m_bInCheck = bInCheck;
    // Only the low bit is kept, giving side 0 or 1 for indexing m_pForm. A null board counts as
    // side 0.
    m_nSide = pBoard != nullptr ? pBoard->m_nSide & 1 : 0;
    m_nPly = nPly;
    m_pLastSST = pLastSST;
    m_nCurPhase = -1;
    m_nReadIndex = -1;
    m_nPhaseSize = 0;
    m_nCutScore = 0;
    m_nBestScore = 0;
    m_bLastPhase = 0;
    m_bFullGen = 0;
    m_nDrawCount = 0;
    m_nGenMode = MODE_NORMAL;
    m_bDump = 0;
    m_nLock = 0;
    m_bListLoaded = 0;
}

CSSTGen* CSSTGen::Set(CBoard* pBoard, int bInCheck, int nPly, int nRestPoint, int nExtPoint, int nExtUnit,
                      const CSST* pLastSST, const CSST* pPrevSST, CCacheCell* pHashCell, CSSTKillerMoves* pKillers,
                      const CForm* pForm0, const CForm* pForm1, const CCacheSSTCell* pReply1,
                      const CCacheSSTCell* pReply2, int bThreat, int bMoverThreatened, int bFirstRootMove,
                      int bPvNode, int bParentPv, int nListStart, int nListSize)
{
    InitCommon(pBoard, bInCheck, nPly, pLastSST, pKillers);
    m_Analysis.m_bThreat = bThreat;
    m_Analysis.m_bMoverThreatened = bMoverThreatened;
    // A cell without an entry is taken as none: a copy made from an empty probe leaves its lock byte
    // unset, and locking it could wait for ever.
    if (pHashCell != nullptr && pHashCell->IsUsed()) {
        // The copy is taken while the cell's lock is held, so the copied lock byte reads as held.
        // It is zeroed after the release so this private copy never looks locked.
        SpinLock(&pHashCell->m_nLock);
        m_HashCell = *pHashCell;
        SpinUnlock(&pHashCell->m_nLock);
        m_HashCell.m_nLock = 0;
    } else {
        // With no usable cell, flags and score kind are zeroed, as if the probe had found nothing.
        m_HashCell.m_nFlags = 0;
        m_HashCell.m_nScoreKind = 0;
        m_HashCell.m_nLock = 0;
    }
    m_nRestPoint = nRestPoint;
    m_nExtPoint = nExtPoint;
    m_nExtUnit = nExtUnit;
    // The ratio is the extension spent per unit: nExtPoint 30 with nExtUnit 10 gives 3.0, which
    // keeps phases 15, 18, 25 and 29 but drops 14 unless the node is PV. A zero unit gives 0
    // instead of a division by zero.
    m_dExtRatio = nExtUnit != 0 ? static_cast<double>(nExtPoint) / nExtUnit : 0.0;
    m_pPrevSST = pPrevSST;
    m_pForm[0] = pForm0;
    m_pForm[1] = pForm1;
    m_pOwnForm = m_nSide == 0 ? pForm0 : pForm1;
    m_bThreat = bThreat;
    m_bMoverThreatened = bMoverThreatened;
    m_bFirstRootMove = bFirstRootMove;
    m_bPvNode = bPvNode;
    m_bParentPv = bParentPv;
    m_nCacheListStart = nListStart;
    m_nCacheListSize = nListSize;
    SetReply(m_nReplyMove[0], pReply1);
    SetReply(m_nReplyMove[1], pReply2);

    const int nProgress = pBoard != nullptr ? pBoard->m_nProgress : 0;
    // A node in check gets plain NOCUT, without the progress correction. Every other node takes
    // CalcCutScore.
    m_nCutScore = bInCheck ? NOCUT
                           : CalcCutScore(bThreat, bPvNode, bParentPv, bFirstRootMove, nPly, nRestPoint, nExtPoint,
                                          nProgress);
    // A stored list sets the phase size, but the read index stays at -1, so NextForNormal still
    // begins by running phase 0 rather than reading.
    if (nListStart != -1) {
        m_bListLoaded = 1;
        m_nPhaseSize = nListSize;
        m_nReadIndex = -1;
    }
    return this;
}

int CSSTGen::CalcCutScore(int bThreat, int bPvNode, int bParentPv, int bFirstRootMove, int nPly, int nRestPoint,
                          int nExtPoint, int nProgress)
{
    // x is the rest depth minus 1.2 times the extension spent, and every branch below works from
    // it. For example, nRestPoint 50 and nExtPoint 10 give x = 38.
    const double x = nRestPoint - 1.2 * nExtPoint;
    int c;
    if (bThreat) {
        // Under threat, x = 10 gives -45 and x = -10 gives 25. PV or parent-PV nodes, plies up to
        // 3 and any x of 70 or more get NOCUT.
        c = x >= 0 ? static_cast<int>(-3.5 * x - 10) : static_cast<int>(-2.5 * x);
        if (bPvNode || bParentPv || nPly <= 3 || x >= 70)
            c = NOCUT;
    } else if (bPvNode) {
        // A PV node gets a threshold only beyond ply 7 with x at most 0. For example, x = -40 at
        // ply 8 gives -20 - 40 = -60, and any positive result is clamped to 0.
        c = static_cast<int>(-x - 60);
        if (nPly <= 7 || x > 0) {
            c = NOCUT;
        } else {
            if (nPly == 8)
                c -= 40;
            else if (nPly == 9)
                c -= 20;
            else if (nPly <= 11)
                c -= 10;
            if (c > 0)
                c = 0;
        }
    } else {
        bool bNoCut;
        if (bParentPv) {
            c = x >= 0 ? static_cast<int>(-3 * x) : static_cast<int>(-2 * x);
            bNoCut = nPly <= 1 || x >= 40;
        } else if (bFirstRootMove) {
            c = x >= 0 ? static_cast<int>(10 - 2.5 * x) : static_cast<int>(20 - 2 * x);
            bNoCut = x >= 80;
        } else {
            // For a plain node, x = 50 at ply 5 gives 15 - 100 = -85. With progress 90, the
            // correction below turns this into -85 - 60 + 30 = -115.
            c = x >= 0 ? static_cast<int>(15 - 2 * x) : static_cast<int>(25 - 1.5 * x);
            bNoCut = x >= 90;
        }
        // Plies 1 and 2 lower the threshold by 20 more, unless the node was already set to NOCUT.
        if (bNoCut)
            c = NOCUT;
        else if (nPly <= 2)
            c -= 20;
    }
    const int p = std::min(nProgress, 180);
    // The correction shifts NOCUT as well: for progress 0 to 180 it ends between -30060 and
    // -30000. PhaseRuns tests m_nCutScore <= -29000, so it still recognises these nodes.
    c = c - 60 + p / 3;
    // Above 40 only a fifth of the excess counts, with rounding: c = 55 becomes 40 + int(3.5) =
    // 43. The result never exceeds 80.
    if (c > 40)
        c = 40 + static_cast<int>((c - 40) * 0.2 + 0.5);
    return std::min(c, 80);
}

CSSTGen* CSSTGen::SetTsume(CBoard* pBoard, int bInCheck, int nPly, const CSST* pLastSST, CCacheTsumeCell* pTsumeCell,
                           CSSTKillerMoves* pKillers, int nMode, int nListStart, int nListSize)
{
    InitCommon(pBoard, bInCheck, nPly, pLastSST, pKillers);
    // The mate cell is copied the same locked way as the normal cell. An unused mate cell leaves
    // m_TsumeCell with the zero flags that InitCommon set.
    if (pTsumeCell != nullptr && pTsumeCell->IsUsed()) {
        SpinLock(&pTsumeCell->m_nLock);
        m_TsumeCell = *pTsumeCell;
        SpinUnlock(&pTsumeCell->m_nLock);
        m_TsumeCell.m_nLock = 0;
    }
    m_HashCell.m_nFlags = 0;
    m_HashCell.m_nScoreKind = 0;
    m_HashCell.m_nLock = 0;
    m_nGenMode = nMode;
    // Mate-search nodes get NOCUT and carry none of the normal search's depth, form or reply data.
    m_nCutScore = NOCUT;
    m_nRestPoint = 0;
    m_nExtPoint = 0;
    m_nExtUnit = 0;
    m_dExtRatio = 0.0;
    m_pPrevSST = nullptr;
    m_pForm[0] = m_pForm[1] = nullptr;
    m_pOwnForm = nullptr;
    m_bThreat = m_bMoverThreatened = 0;
    m_bFirstRootMove = m_bPvNode = m_bParentPv = 0;
    m_nCacheListStart = nListStart;
    m_nCacheListSize = nListSize;
    m_nReplyMove[0] = m_nReplyMove[1] = CCacheSSTCell::NO_MOVE;
    // The defender's list is built here rather than in Next. It is first loaded from the pool slot
    // named by nListStart; if nothing loads, evasions are generated. The size is zeroed first so a
    // failed GetList leaves no old entries behind.
    if (nMode == MODE_TSUME_UKE && pBoard != nullptr) {
        if (nListStart != -1 && g_pEngineData != nullptr) {
            m_List.m_nSize = 0;
            if (g_pEngineData->m_CacheSST.GetList(m_List, *pBoard, static_cast<std::uint32_t>(nListStart),
                                                  nListSize) &&
                m_List.m_nSize > 0) {
                m_bListLoaded = 1;
                m_nPhaseSize = m_List.m_nSize;
            }
        }
        if (!m_bListLoaded)
            GenEvasionList(pBoard);
        // -2 tells NextForTsumeUke that the list still has to be ordered on the first draw.
        m_nReadIndex = -2;
    }
    return this;
}

void CSSTGen::SetThreatMove(const CSST& threat)
{
    CGenLock lock(&m_nLock);
    m_ThreatSST = threat;
    // The weight is raised only when an analysis exists to hold it, the threat has a source owner
    // other than 255, and its destination lies on the board.
    if (m_Analysis.IsAnalyzed() && threat.m_nSrcOwner != 255 && threat.m_nAfterPos < BOARD_SIZE)
        m_Analysis.m_Analysis.m_nSquareWeight[threat.m_nAfterPos] += 4;
}

void CSSTGen::SwitchThreat()
{
    CGenLock lock(&m_nLock);
    // Once set, the flag turns off phase 4, the pass, and opens phases 26 and 28 and the threat
    // clauses of 30 and 31 in PhaseRuns.
    if (!m_bThreat)
        m_nCutScore -= 20;
    m_bThreat = 1;
    m_Analysis.m_bThreat = 1;
}

int CSSTGen::Next(CBoard* pBoard, CSST& out)
{
    CGenLock lock(&m_nLock);
    m_nDrawCount++;
    int bFound;
    switch (m_nGenMode) {
    case MODE_TSUME_UKE:
        bFound = NextForTsumeUke(pBoard, out);
        break;
    case MODE_TSUME_OUTE:
        bFound = NextForTsumeOute(pBoard, out);
        break;
    default:
        // In normal mode the schedule is chosen by the check flag stored at initialisation.
        bFound = m_bInCheck ? NextForCheck(pBoard, out) : NextForNormal(pBoard, out);
        break;
    }
    // An exhausted generator always writes the empty move with NO_INDEX, so a caller that reads
    // out without testing the result still sees no move.
    if (!bFound) {
        out.Clear();
        out.m_nGetIndex = NO_INDEX;
    }
    return bFound;
}

bool CSSTGen::PhaseRuns(const CBoard& board, int nPhase) const
{
    // Each case reads only the flags it needs: most calls ask for phases that always run.
    const double r = m_dExtRatio;
    switch (nPhase) {
    case 0: case 1: case 2: case 3: case 5: case 6: case 9: case 11: case 12: case 13:
        return true;
    case 4:
        return !m_bThreat && !m_bPvNode;
    case 7: case 8:
        return board.m_nPhase == 1;
    case 14:
        return r <= 2.5 || m_bPvNode;
    case 15: case 18: case 25: case 29:
        return r <= 3 || m_bPvNode || m_bParentPv;
    case 17:
        return r <= 3.5 || m_bPvNode || m_bParentPv;
    case 20:
        // Progress is capped at 180 before the test, so this phase runs only below 180, at a ratio
        // of 1 or less, and only when the mover has a form.
        return r <= 1 && std::min<int>(board.m_nProgress, 180) < 180 && m_pOwnForm != nullptr;
    case 26: case 28:
        return r <= 2.5 || m_bThreat || m_bPvNode || m_bParentPv;
    case 27:
        return (r <= 2.5 || m_bPvNode) && m_Analysis.IsAnalyzed() && m_Analysis.m_Analysis.m_nExchangeTarget != -1;
    case 30:
        // -29000 catches thresholds derived from NOCUT, such as a NOCUT node with progress 90 at
        // -30030. Such nodes always reach this full move list.
        return r <= 2 || m_nPly <= 1 || (m_bPvNode && r <= 4) || (m_bParentPv && r <= 3.5) ||
               (m_bFirstRootMove && r <= 2.1) || (m_bThreat && r <= 2.5) || m_nCutScore <= -29000;
    case 31:
        return r <= 1.5 || m_nPly <= 1 || (m_bPvNode && r <= 4) || (m_bParentPv && r <= 3.5) ||
               (m_bFirstRootMove && r <= 2.1) || (m_bThreat && r <= 3) || m_nCutScore <= -29000;
    default:  // 10, 16, 19, 21-24 only pass on
        return false;
    }
}

void CSSTGen::Analyze(CBoard& board)
{
    // The analysed flag cleared in InitCommon lets only the first of phases 12, 30 and 31 to call
    // here reset the record and analyse against the opponent's form, m_pForm[1 - m_nSide].
    if (!m_Analysis.IsAnalyzed()) {
        m_Analysis.m_Analysis.Reset();
        board.Analyze(&m_Analysis.m_Analysis, const_cast<CForm*>(m_pForm[1 - m_nSide]));
    }
}

int CSSTGen::RunPhase(CBoard& board, int nPhase)
{
    switch (nPhase) {
    case 0: return GenCache(board);
    case 1: return GenKillers(board);
    case 2: return GenToruMaxKoma(&board);
    case 3: return GenRecapture(board);
    case 4: return GenPass(board);
    case 5: return GenReplyMove(board, 0);
    case 6: return GenReplyMove(board, 1);
    case 7: return GenCloseChecks(board);
    case 8: return GenCheckDropPhase(board);
    case 9: return GenThreatDefence(board);
    case 11: return GenFollowUpCaptures(board);
    case 12:
        // Phase 12 analyses only at a ratio below 2 or on PV lines. Phases 30 and 31 always do.
        if (m_dExtRatio < 2 || m_bPvNode || m_bParentPv)
            Analyze(board);
        return GenCapturesOf(board);
    case 13: return GenPromotionPhase(board);
    case 14: return GenPawnDrops(board);
    case 15: return GenDiscovered(board);
    case 17: return GenEscapesFromLast(board);
    case 18: return GenHangingPiece(board);
    case 20: return GenFormationMoves(board);
    case 25: return GenPawnBlocks(board);
    case 26: return GenKingDefence(board);
    case 27: return GenThreatenedPiece(board);
    case 28: return GenKingMoves(board);
    case 29: return GenEscapes(board);
    case 30:
        Analyze(board);
        return GenAllMove(board);
    case 31:
        // The flag is raised before generating, so it is already set while GenAllDrop runs.
        m_bLastPhase = 1;
        Analyze(board);
        return GenAllDrop(board);
    default: return 0;
    }
}

int CSSTGen::NextForNormal(CBoard* pBoard, CSST& out)
{
    if (pBoard == nullptr) {
        OutputLog("CSSTGen::NextForNormal() pBoard:NULL <0> \r\n", 0x000080, 0);
        return 0;
    }
    for (;;) {
        // The current phase is drained first. An index past the list's real size is logged and
        // skipped rather than read.
        while (m_nReadIndex >= 0 && m_nReadIndex < m_nPhaseSize) {
            const int i = m_nReadIndex++;
            if (i >= m_List.m_nSize) {
                OutputLog("CSSTGen::NextForNormal()  想定外のERROR\r\n", 0x000080, 0);
                continue;
            }
            out = m_List[i];
            // Each move carries the number of the phase that produced it.
            out.m_nGenPhase = static_cast<std::uint8_t>(m_nCurPhase);
            return 1;
        }
        // The next phase that runs and yields moves.
        for (;;) {
            // Once past phase 31, the phase is parked at 32 and every later call returns 0
            // straight from here.
            if (m_nCurPhase >= LAST_PHASE) {
                m_nCurPhase = LAST_PHASE + 1;
                m_nReadIndex = m_nPhaseSize = 0;
                return 0;
            }
            m_nCurPhase++;
            // Pass-on numbers and gated phases are skipped without generating. A phase that yields
            // no moves also falls through to the next number.
            if ((kPassOnPhases >> m_nCurPhase & 1) || !PhaseRuns(*pBoard, m_nCurPhase))
                continue;
            const int n = RunPhase(*pBoard, m_nCurPhase);
            if (n > 0) {
                m_nPhaseSize = n;
                m_nReadIndex = 0;
                break;
            }
        }
    }
}

int CSSTGen::NextForCheck(CBoard* pBoard, CSST& out)
{
    if (pBoard == nullptr)
        return 0;
    for (;;) {
        // The in-check schedule goes from -1 to 0 (the cache phase), from 0 to 4 (evasions, marked
        // last), then to 5 and the end. Moves are tagged 100 and 104. If the cache phase yields
        // nothing, the loop goes straight on to evasions.
        if (m_nReadIndex >= 0 && m_nReadIndex < m_nPhaseSize && m_nReadIndex < m_List.m_nSize) {
            out = m_List[m_nReadIndex++];
            out.m_nGenPhase = static_cast<std::uint8_t>(CHECK_PHASE_BASE + m_nCurPhase);
            return 1;
        }
        int n;
        if (m_nCurPhase < 0) {
            m_nCurPhase = 0;
            n = GenCache(*pBoard);
        } else if (m_nCurPhase == 0) {
            m_nCurPhase = 4;
            m_bLastPhase = 1;
            n = GenCheckEvasions(*pBoard);
        } else {
            m_nCurPhase = 5;
            m_nReadIndex = m_nPhaseSize = 0;
            return 0;
        }
        m_nPhaseSize = n;
        m_nReadIndex = 0;
    }
}

int CSSTGen::NextForTsumeUke(CBoard* pBoard, CSST& out)
{
    if (pBoard == nullptr)
        return 0;
    if (m_nReadIndex == -2) {
        m_nCurPhase = 1;
        // Unless the stored order is kept, every move is scored against the last move and against
        // the move GetSST reads from the mate cell, when it has one. The list is then sorted.
        if (!KeepsStoredOrder()) {
            CSST table;
            const CSST* pTable = nullptr;
            if ((m_TsumeCell.m_nFlags & CACHE_USED) && CCacheTsumeCell::GetSST(&m_TsumeCell, table, *pBoard, 3, 1))
                pTable = &table;
            for (int i = 0; i < m_List.m_nSize; i++)
                m_List[i].CalcTsumeUkeScore(*pBoard, m_pLastSST, pTable);
            m_List.Sort();
        }
        m_nPhaseSize = m_List.m_nSize;
        m_nReadIndex = 0;
    }
    return HandOutMateList(out, 1, "CSSTGen::NextForTsumeUke()  想定外のERROR\r\n");
}

int CSSTGen::NextForTsumeOute(CBoard* pBoard, CSST& out)
{
    if (pBoard == nullptr)
        return 0;
    // The attacker's list is generated on the first draw only; phase 2 then marks it as being
    // handed out.
    if (m_nCurPhase < 2) {
        m_nCurPhase = 2;
        m_nPhaseSize = GenAllTsumeOute(*pBoard);
        m_nReadIndex = 0;
    }
    return HandOutMateList(out, 2, "CSSTGen::NextForTsumeOute()  想定外のERROR\r\n");
}

bool CSSTGen::KeepsStoredOrder() const
{
    const bool bValid = (m_TsumeCell.m_nFlags & CACHE_USED) != 0;
    const bool bExpanded = (m_TsumeCell.m_nFlags & CACHE_BIT5) != 0;
    // The stored order is kept only for a loaded list, and only when the mate cell is unused or
    // has bit 5 set. A loaded list with a used cell lacking bit 5 is re-scored.
    return m_bListLoaded && (!bValid || bExpanded);
}

int CSSTGen::HandOutMateList(CSST& out, int nPhase, const char* szError)
{
    // Once the list is drained, the phase moves to nPhase + 1, so the phase test fails on every
    // later call and the call returns 0.
    if (m_nCurPhase == nPhase && m_nReadIndex >= 0 && m_nReadIndex < m_nPhaseSize) {
        const int i = m_nReadIndex++;
        if (i >= m_List.m_nSize) {
            OutputLog(szError, 0x000000, 0);
            return 0;
        }
        out = m_List[i];
        out.m_nGenPhase = static_cast<std::uint8_t>(nPhase);
        return 1;
    }
    m_nCurPhase = nPhase + 1;
    return 0;
}
