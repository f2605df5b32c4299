// The move record's clear and dump, the move list's editing, sorting and selection, and the killer list.
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"
#include "shared/info_window.h"
#include "shared/utility.h"

namespace {

// The colour OutputLog gets for error lines; the other log lines in this file pass 0x000000.
constexpr COLORREF kColourError = 0x000080;

// Move identity for Find and Remove: origin, destination, promotion, kind, owner and status.
// Index, capture fields and scores are ignored, so two records of one move with different scores
// still match.
bool SameMove(const CSST& a, const CSST& b)
{
    return a.m_nSrcPos == b.m_nSrcPos && a.m_nAfterPos == b.m_nAfterPos && a.m_bAfterNari == b.m_bAfterNari &&
           a.m_nSrcKind == b.m_nSrcKind && a.m_nSrcOwner == b.m_nSrcOwner && a.m_nStatus == b.m_nStatus;
}

// Killer identity: unlike SameMove it also compares the piece index and m_bSrcNari, and it ignores
// the status.
bool SameKiller(const CSST& a, const CSST& b)
{
    return a.m_nSrcIndex == b.m_nSrcIndex && a.m_nSrcKind == b.m_nSrcKind && a.m_nSrcOwner == b.m_nSrcOwner &&
           a.m_nSrcPos == b.m_nSrcPos && a.m_nAfterPos == b.m_nAfterPos && a.m_bSrcNari == b.m_bSrcNari &&
           a.m_bAfterNari == b.m_bAfterNari;
}

// One step of the selection sort: the highest score of entries [i, to) (the earliest on ties) into i.
void BestToFront(CSST* p, int i, int to)
{
    int best = i;
#if defined(__SSE2__)
    // A longer range takes the highest score as a running maximum over whole records (the score is the
    // record's 16-bit word 6; the other words go along and are not read), then the first record holding it.
    static_assert(sizeof(CSST) == 16 && offsetof(CSST, m_nScore) == 12);
    // The SSE2 path runs only from eight entries up. _mm_max_epi16 compares signed 16-bit lanes,
    // so it orders scores the same way as the scalar int comparison.
    if (to - i >= 8) {
        auto load = [p](int j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j)); };
        // Two running maxima split the loads into two independent chains; they are merged at the
        // extract.
        __m128i max0 = load(i);
        __m128i max1 = max0;
        int j = i + 1;
        for (; j + 1 < to; j += 2) {
            max0 = _mm_max_epi16(max0, load(j));
            max1 = _mm_max_epi16(max1, load(j + 1));
        }
        // When the count after i is odd, the last record is left over from the paired loop.
        if (j < to)
            max0 = _mm_max_epi16(max0, load(j));
        // Lane 6 is bytes 12–13, that is m_nScore. _mm_extract_epi16 zero-extends, so the int16_t
        // cast restores the sign of a negative score.
        const int nMax = static_cast<std::int16_t>(_mm_extract_epi16(_mm_max_epi16(max0, max1), 6));
        // The maximum came from a record in [i, to), so this scan stops inside the range. It finds
        // the earliest holder, the same tie rule as the scalar loop.
        while (p[best].m_nScore != nMax)
            best++;
    } else
#endif
    {
        int nBest = p[i].m_nScore;
        for (int j = i + 1; j < to; j++) {
            const int n = p[j].m_nScore;
            // Strict > keeps the earliest entry on ties.
            if (n > nBest) {
                best = j;
                nBest = n;
            }
        }
    }
    // The swap moves the displaced entry to best, so the unsorted tail loses its order.
    if (best != i)
        std::swap(p[i], p[best]);
}

void SortRange(CSST* p, int from, int to)
{
    // Selection sort, quadratic in the range length. It stops one short because the last entry is
    // then already the smallest. An empty or one-entry range is left as it is.
    for (int i = from; i < to - 1; i++)
        BestToFront(p, i, to);
}

}  // namespace

void CSST::Clear()
{
    m_nSrcIndex = 0;
    m_nSrcKind = 0;
    m_nSrcOwner = 255;
    m_nSrcPos = 255;
    m_nAfterPos = 254;
    m_nGetIndex = 255;
    m_nGetKind = 0;
    m_nStatus = 0;
    m_nGenPhase = 0;
    m_nDeductPoint = 0;
    m_nSennnichite = 0;
    m_bSrcNari = 0;
    m_bAfterNari = 0;
    m_bGetNari = 0;
    m_bTsumeMudaAi = 0;
    m_bNoCut = 0;
    m_nOute = 0;
    m_nScore = 0;
    m_nResultScore = 0;
}

void CSST::Dump() const
{
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "m_nSrcIndex:%d m_nSrcKind:%d m_nSrcOwner:%d m_nSrcPos:%d m_bSrcNari:%d m_nAfterPos:%d "
                  "m_bAfterNari:%d m_nGetIndex:%d m_nGetKind:%d m_bGetNari:%d m_nStatus:%d m_nGenPhase:%d "
                  "m_nDeductPoint:%d m_bTsumeMudaAi:%d m_nSennnichite:%d m_nOute:%d m_nScore:%d m_nResultScore:%d \r\n",
                  m_nSrcIndex, m_nSrcKind, m_nSrcOwner, m_nSrcPos, m_bSrcNari, m_nAfterPos, m_bAfterNari, m_nGetIndex,
                  m_nGetKind, m_bGetNari, m_nStatus, m_nGenPhase, m_nDeductPoint, m_bTsumeMudaAi, m_nSennnichite,
                  m_nOute, m_nScore, m_nResultScore);
    OutputLog(buf, 0x000000, 0);
}

void CSSTBase::Set(const CSSTBase* pSrc)
{
    // A null source empties the list.
    if (pSrc == nullptr) {
        m_nSize = 0;
        return;
    }
    // The count is clamped to the source's capacity, then to this list's capacity, then to zero,
    // with one log per clamp. Example: source size 700, source max 600, own max 6 copies 6 moves
    // and logs twice.
    int n = pSrc->m_nSize;
    if (n > pSrc->m_nMaxSize) {
        OutputLog("CSSTBase::Set() ERR \r\n", kColourError, 0);
        n = pSrc->m_nMaxSize;
    }
    // Never write past this list's own storage.
    if (n > m_nMaxSize) {
        OutputLog("CSSTBase::Set() ERR \r\n", kColourError, 0);
        n = m_nMaxSize;
    }
    if (n < 0)
        n = 0;
    for (int i = 0; i < n; i++)
        m_pSST[i] = pSrc->m_pSST[i];
    m_nSize = n;
}

void CSSTBase::AddList(const CSSTBase& other)
{
    if (other.m_nSize <= 0)
        return;
    // Uses >=, so an append that would fill the list exactly is also refused. For example, 590+10
    // with max 600 is refused. Nothing is appended partially.
    if (m_nSize + other.m_nSize >= m_nMaxSize) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "CSSTBase::AddList() : サイズオーバー %d+%d>=%d\r\n", m_nSize, other.m_nSize,
                      m_nMaxSize);
        OutputLog(buf, 0x000000, 0);
        return;
    }
    for (int i = 0; i < other.m_nSize; i++)
        m_pSST[m_nSize++] = other.m_pSST[i];
}

int CSSTBase::Find(const CSST& sst) const
{
    for (int i = 0; i < m_nSize; i++)
        if (SameMove(m_pSST[i], sst))
            return i;
    return -1;
}

// The pointer aims into the list's storage and is only meaningful until the list is edited.
CSST* CSSTBase::FindByPieceAndTo(int nSrcIndex, int nTo)
{
    for (int i = 0; i < m_nSize; i++)
        if (m_pSST[i].m_nSrcIndex == nSrcIndex && m_pSST[i].m_nAfterPos == nTo)
            return &m_pSST[i];
    return nullptr;
}

void CSSTBase::Remove(const CSST& sst)
{
    // Only the first matching entry is removed.
    const int i = Find(sst);
    if (i >= 0)
        RemoveAt(i);
}

void CSSTBase::RemoveAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    // Shifting keeps the order of the remaining entries.
    for (int i = nIndex; i < m_nSize - 1; i++)
        m_pSST[i] = m_pSST[i + 1];
    m_nSize--;
}

void CSSTBase::RemoveByScore(int nKey)
{
    int n = 0;
    // Stable compaction: every entry whose score equals nKey is dropped, and the others keep their
    // order.
    for (int i = 0; i < m_nSize; i++)
        if (m_pSST[i].m_nScore != nKey)
            m_pSST[n++] = m_pSST[i];
    m_nSize = n;
}

// Counts drops onto squares where the side to move has fewer attackers than the opponent. Only the
// second and later such drops to one square count. Example: three weak drops to one square give 2.
int CSSTBase::CountExtraWeakDrops(const CBoard& board) const
{
    bool bSeen[BOARD_SIZE] = {};
    const int side = board.m_nSide & 1;
    int nCount = 0;
    for (int i = 0; i < m_nSize; i++) {
        const CSST& m = m_pSST[i];
        if (m.m_nSrcOwner == 255 || m.m_nStatus == SST_PASS || m.m_nSrcPos != POS_HAND || m.m_nAfterPos >= BOARD_SIZE)
            continue;
        if (board.m_pKiki[side][m.m_nAfterPos] >= board.m_pKiki[side ^ 1][m.m_nAfterPos])
            continue;
        if (bSeen[m.m_nAfterPos])
            nCount++;
        bSeen[m.m_nAfterPos] = true;
    }
    return nCount;
}

int CSSTBase::Sort()
{
    SortRange(m_pSST, 0, m_nSize);
    return m_nSize;
}

int CSSTBase::SelectBest(int nThreshold, int nKeep)
{
    // Fill the front in score order while the moves survive the cut.
    int k = 0;
    // prev starts at 30001, so the tie test of the first entry passes only on that score.
    int prev = 30001;
    // Each kept entry costs one selection step over the remaining list. The loop stops at the
    // first entry that is not within nKeep, does not tie the previous kept score and is below
    // nThreshold. Example: scores 50,40,40,10 with threshold 45 and nKeep 2 keep 50,40,40, so k=3.
    for (int p = 0; p < m_nSize; p++) {
        BestToFront(m_pSST, p, m_nSize);
        const int s = m_pSST[p].m_nScore;
        if (!(p < nKeep || s == prev || s >= nThreshold))
            break;
        prev = s;
        k = p + 1;
    }
    if (k == m_nSize)
        return m_nSize;
    // The moves flagged to survive any cut follow the kept ones, in score order.
    int nFree = k;
    // Moves flagged m_bNoCut are gathered behind the kept ones; this partition is not stable, and
    // SortRange restores score order afterwards.
    for (int i = k; i < m_nSize; i++) {
        if (!m_pSST[i].m_bNoCut)
            continue;
        if (i != nFree)
            std::swap(m_pSST[nFree], m_pSST[i]);
        nFree++;
    }
    SortRange(m_pSST, k, nFree);
    // Unflagged entries past k drop out of the list, though they stay in the storage.
    m_nSize = nFree;
    return m_nSize;
}

void CSSTBase::ToFirst(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "＊＊＊　CSSTBase::ToFirst() ERROR!!　m_nSize:%d  nIndex:%d ＊＊＊\r\n", m_nSize, nIndex);
        OutputLog(buf, kColourError, 0);
        return;
    }
    // The other entries keep their order and shift down by one.
    const CSST moved = m_pSST[nIndex];
    for (int i = nIndex; i > 0; i--)
        m_pSST[i] = m_pSST[i - 1];
    m_pSST[0] = moved;
}

void CSSTBase::SetDeductPoints(int nCap)
{
    // A cap of 0 means 60.
    const int cap = nCap == 0 ? 60 : nCap;
    for (int i = 0; i < m_nSize; i++) {
        CSST& m = m_pSST[i];
        if (m.m_nStatus == SST_PASS) {
            m.m_nDeductPoint = 45;
            continue;
        }
        // 100 - 0.8 x score and 0.05 x excess, both truncated toward zero, in integers.
        int d = (500 - 4 * m.m_nScore) / 5;
        if (d < 16)
            d = 16;
        if (d > cap) {
            d = cap + (d - cap) / 20;
            if (d > 255)
                d = 255;
        }
        m.m_nDeductPoint = static_cast<std::uint8_t>(d);
    }
}

void CSSTKillerMoves::Lock()
{
    SpinLock(&m_nLock);
}

void CSSTKillerMoves::Unlock()
{
    SpinUnlock(&m_nLock);
}

void CSSTKillerMoves::AddUniq(const CSST* pSST)
{
    // The size is read outside the lock while another thread may change it under the lock, so both
    // go through relaxed atomic accesses.
    std::atomic_ref<int> size(m_nSize);
    // Checks capacity, count and storage pointer, logs the first failure with the label of this
    // call, and reports whether all three held.
    auto intact = [this, &size](const char* e01, const char* e03, const char* e04) {
        const char* err = m_nMaxSize != KILLER_MAX                           ? e01
                          : size.load(std::memory_order_relaxed) > KILLER_MAX ? e03
                          : m_pSST != m_Killer                                ? e04
                                                                              : nullptr;
        if (err != nullptr)
            OutputLog(err, kColourError, 0);
        return err == nullptr;
    };
    if (!intact("CSSTKillerMoves::AddUniq() ERR01 \r\n", "CSSTKillerMoves::AddUniq() ERR03 \r\n",
                "CSSTKillerMoves::AddUniq() ERR04 \r\n"))
        return;
    // Empty records and passes are never stored.
    if (pSST == nullptr || pSST->m_nSrcOwner == 255 || pSST->m_nStatus == SST_PASS)
        return;

    Lock();
    int j = 0;
    while (j < m_nSize && !SameKiller(m_Killer[j], *pSST))
        j++;
    // A move already at the front changes nothing. Otherwise it moves to the front. If it was
    // found at j, entries 0..j-1 shift down over it. If it is new, the list grows, or when full
    // the last entry drops. Example: A,B,C plus C gives C,A,B.
    if (j != 0 || m_nSize == 0) {
        if (j == m_nSize && m_nSize < KILLER_MAX)
            size.store(m_nSize + 1, std::memory_order_relaxed);
        // The count was raised just before, so for a new move this starts the shift at the freed
        // slot.
        const int from = j < m_nSize ? j : m_nSize - 1;
        for (int i = from; i > 0; i--)
            m_Killer[i] = m_Killer[i - 1];
        m_Killer[0] = *pSST;
    }
    Unlock();

    // The same checks after the update, logging only; the change is not undone.
    intact("CSSTKillerMoves::AddUniq() ERR10 \r\n", "CSSTKillerMoves::AddUniq() ERR12 \r\n",
           "CSSTKillerMoves::AddUniq() ERR13 \r\n");
}
