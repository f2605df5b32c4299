#include "search/cache.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <sys/mman.h>

#include "shared/info_window.h"
#include "shared/utility.h"

namespace {

constexpr COLORREF kError = 0x000080;
constexpr std::uint32_t kLeastTableBytes = 1u << 20;
constexpr int kMateScore = 30000;
constexpr int kMateThreshold = 29900;

// Writes a record into a locked cell without touching the cell's lock byte, then releases the lock:
// the lock must stay held until the last byte of the record is in place.
template <typename Cell>
void WriteAndUnlock(Cell* pCell, const Cell& record)
{
    constexpr std::size_t kLock = offsetof(Cell, m_nLock);
    auto* pDst = reinterpret_cast<unsigned char*>(pCell);
    const auto* pSrc = reinterpret_cast<const unsigned char*>(&record);
    std::memcpy(pDst, pSrc, kLock);
    std::memcpy(pDst + kLock + 1, pSrc + kLock + 1, sizeof(Cell) - kLock - 1);
    SpinUnlock(&pCell->m_nLock);
}

// Copies a locked cell out and releases it (the copy is unlocked); without a cell the copy is marked
// not occupied.
template <typename Cell>
void CopyOut(Cell* pCell, Cell& out)
{
    if (pCell == nullptr) {
        out.m_nFlags = 0;
        return;
    }
    std::memcpy(&out, pCell, sizeof(Cell));
    out.m_nLock = 0;
    SpinUnlock(&pCell->m_nLock);
}

void MakeEmptyMove(CSST& sst)
{
    sst.Clear();
    sst.m_nGetIndex = NO_INDEX;
}

void MakePass(CSST& sst, int side)
{
    MakeEmptyMove(sst);
    sst.m_nStatus = SST_PASS;
    sst.m_nSrcOwner = static_cast<std::uint8_t>(side);
    sst.m_nSrcPos = 255;
    sst.m_nAfterPos = 254;
}

void PackMove(const CSST* pSST, std::uint8_t& kind, std::uint8_t& from, std::uint8_t& to, std::uint8_t& flags)
{
    flags = static_cast<std::uint8_t>(flags & ~(CACHE_SRC_NARI | CACHE_AFTER_NARI));
    if (pSST == nullptr || pSST->m_nSrcOwner == 255) {
        kind = 255;
        from = 0;
        to = 0;
    } else if (pSST->m_nStatus == SST_PASS) {
        kind = 0;
        from = 0;
        to = 254;
    } else {
        kind = pSST->m_nSrcKind;
        from = pSST->m_nSrcPos;
        to = pSST->m_nAfterPos;
        flags = static_cast<std::uint8_t>(flags | (pSST->m_bSrcNari ? CACHE_SRC_NARI : 0) |
                                          (pSST->m_bAfterNari ? CACHE_AFTER_NARI : 0));
    }
}

std::string Format(const char* pFormat, int a, int b, int c = 0, int d = 0, int e = 0)
{
    char line[160];
    std::snprintf(line, sizeof(line), pFormat, a, b, c, d, e);
    return line;
}

std::string HashLines(const CBoard& board, std::uint64_t hash, std::uint32_t pack, const char* pGap)
{
    char line[200];
    std::snprintf(line, sizeof(line), "  BOARD HASH:%" PRIx64 "%sMochigomaPack:%u\r\n  CACHE HASH:%" PRIx64 "%sMochigomaPack:%u\r\n",
                  board.m_nHash, pGap, board.MochigomaPack, hash, pGap, pack);
    return line;
}

enum { kNoHand, kNoPiece, kWrongPiece, kInvalid };

// The stored move of a cell as a move of the board; both layouts share it.
int DecodeMove(CSST& sst, const CBoard& board, int cellSide, int kind, int from, int to, int flags,
               std::uint64_t hash, std::uint32_t pack, bool bLog, bool bQuietNoHand)
{
    MakeEmptyMove(sst);
    if (kind == 255)
        return 1;
    if (to == 254) {
        MakePass(sst, cellSide);
        return 1;
    }
    const int srcNari = (flags & CACHE_SRC_NARI) ? 1 : 0;
    const int afterNari = (flags & CACHE_AFTER_NARI) ? 1 : 0;
    int failure = -1;
    int nIndex = NO_INDEX;
    if (kind >= KIND_NUM || !IsBoardSquare(to) || (from != 255 && !IsBoardSquare(from))) {
        failure = kInvalid;  // nothing outside the board is read
    } else if (from == 255) {
        const int n = board.m_nMochigomaNum[cellSide][kind];
        if (n == 0 || n > MOCHIGOMA_LIST_MAX)
            failure = kNoHand;
        else
            nIndex = board.m_nMochigomaList[cellSide][kind][n - 1];
    } else {
        nIndex = board.Board[from];
        if (nIndex >= KOMA_MAX)
            failure = kNoPiece;
        else if (board.m_Koma[nIndex].m_nKind != kind || board.m_Koma[nIndex].m_bNari != srcNari)
            failure = kWrongPiece;
    }
    if (failure < 0) {
        const CKoma& koma = board.m_Koma[nIndex];
        sst.m_nSrcIndex = static_cast<std::uint8_t>(nIndex);
        sst.m_nSrcKind = koma.m_nKind;
        sst.m_nSrcOwner = from == 255 ? static_cast<std::uint8_t>(cellSide) : koma.m_nOwner;
        sst.m_nSrcPos = static_cast<std::uint8_t>(from);
        sst.m_bSrcNari = from == 255 ? 0 : koma.m_bNari;
        sst.m_nAfterPos = static_cast<std::uint8_t>(to);
        sst.m_bAfterNari = afterNari;
        sst.m_nDeductPoint = 0;
        sst.m_nScore = 0;
        const int target = board.Board[to];
        if (target < KOMA_MAX) {
            const int code = board.BoardInfo[to];
            sst.m_nGetIndex = static_cast<std::uint8_t>(target);
            sst.m_nGetKind = static_cast<std::uint8_t>(code & 7);
            sst.m_bGetNari = code >> 3 & 1;
        }
        if (sst.IsValid(board))
            return 1;
        failure = kInvalid;
    }
    if (failure == kNoHand && bQuietNoHand)
        bLog = false;
    if (bLog) {
        const int side = board.m_nSide;
        std::string text = "\r\n----------------------------------------------------------\r\n"
                           "  ＊＊＊　CCacheCell::ハッシュに無効な指し手が登録されていた　<<<ハッシュが偶然合ってしまった？>>>＊＊＊\r\n";
        static const char* const kReason[] = {"  持ち駒が見つからなかった\r\n", "  指定場所に駒が無い\r\n",
                                              "  指定場所に目的の駒が無い\r\n", ""};
        text += kReason[failure];
        text += board.GetBODString(TEAI_HIRATE, 0);
        const int col = from == 255 || from >= BOARD_SIZE ? 0 : PosCol(from);
        const int row = from == 255 || from >= BOARD_SIZE ? 0 : PosRow(from);
        const int owner = nIndex < KOMA_MAX ? board.m_Koma[nIndex].m_nOwner : 255;
        switch (failure) {
        case kNoHand:
            text += Format("  手番:%d  ハッシュの手番:%d \r\n", side, cellSide);
            text += Format("  SrcKoma Kind:%d 持ち駒\r\n", kind, 0);
            text += HashLines(board, hash, pack, " ");
            break;
        case kNoPiece:
            text += Format("  手番:%d  ハッシュの手番:%d \r\n", side, cellSide);
            text += Format("  SrcKoma Kind:%d SrcX:%d SrcY:%d Nari:%d\r\n", kind, col, row, srcNari);
            text += HashLines(board, hash, pack, "  ");
            break;
        case kWrongPiece:
            text += Format("  AfterPos:%d AfterX:%d AfterY:%d Nari:%d\r\n", to, PosCol(to), PosRow(to), afterNari);
            text += Format("  手番:%d  ハッシュの手番:%d  駒のオーナー:%d\r\n", side, cellSide, owner);
            text += Format("  SrcKoma Kind:%d SrcPos:%d SrcX:%d SrcY:%d Nari:%d\r\n", kind, from, col, row, srcNari);
            text += HashLines(board, hash, pack, "  ");
            break;
        default: {
            const int toCol = IsBoardSquare(to) ? PosCol(to) : 0;
            const int toRow = IsBoardSquare(to) ? PosRow(to) : 0;
            text += Format("  AfterX:%d AfterY:%d Nari:%d\r\n", toCol, toRow, afterNari);
            text += Format("  手番:%d  ハッシュの手番:%d  駒のオーナー:%d\r\n", side, cellSide, owner);
            if (from == 255)
                text += Format("  SrcKoma Kind:%d 持ち駒\r\n", kind, 0);
            else
                text += Format("  SrcKoma Kind:%d SrcX:%d SrcY:%d Nari:%d\r\n", kind, col, row, srcNari);
            text += HashLines(board, hash, pack, "  ");
            if (sst.m_nSrcOwner != 255) {
                std::string move;
                sst.GetString(move);
                text += "  指し手：" + move + "\r\n";
            }
            break;
        }
        }
        text += "----------------------------------------------------------\r\n\r\n";
        OutputLog(text, 0x000000, 0);
    }
    MakeEmptyMove(sst);
    return 0;
}

// Table memory, zero-filled, in a mapping of its own that starts on a large-page boundary and is offered
// to the system for large pages: the probes land at random over many megabytes, and with small pages
// nearly every one of them would also miss the address translation cache. The offer is a hint; refused,
// the table works the same. Its own mapping also gives the address space back whole on release.
constexpr std::size_t kTableAlign = std::size_t{2} << 20;
constexpr std::size_t kPageBytes = 4096;

std::size_t TableMapBytes(std::size_t nBytes)
{
    return (nBytes + kPageBytes - 1) / kPageBytes * kPageBytes;
}

std::uint8_t* MapPages(std::size_t nLength)
{
    void* p = mmap(nullptr, nLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
}

}  // namespace

std::uint8_t* AllocateTableMemory(std::size_t nBytes, bool bResident)
{
    const std::size_t nLength = TableMapBytes(nBytes);
    // A table of a large page or more is placed on a boundary: a large page more is mapped and the
    // ends are given back. When the address space has no room for that, or the table is smaller, it
    // takes its pages wherever they come.
    std::uint8_t* pStart = nLength >= kTableAlign ? MapPages(nLength + kTableAlign) : nullptr;
    std::uint8_t* p = nullptr;
    if (pStart != nullptr) {
        p = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(pStart) + kTableAlign - 1) &
                                            ~static_cast<std::uintptr_t>(kTableAlign - 1));
        if (p != pStart)
            munmap(pStart, static_cast<std::size_t>(p - pStart));
        const std::size_t nTail = static_cast<std::size_t>(pStart + nLength + kTableAlign - (p + nLength));
        if (nTail != 0)
            munmap(p + nLength, nTail);
#ifdef MADV_HUGEPAGE
        madvise(p, nLength, MADV_HUGEPAGE);
#endif
    } else {
        p = MapPages(nLength);
        if (p == nullptr)
            return nullptr;
    }
    // New pages read as zero; writing them makes the table resident now, as a zero-filled array would be.
    if (bResident)
        std::memset(p, 0, nBytes);
    return p;
}

void FreeTableMemory(std::uint8_t* p, std::size_t nBytes)
{
    if (p != nullptr)
        munmap(p, TableMapBytes(nBytes));
}

namespace {

// Sizes in MB, all arithmetic unsigned 32-bit as the settings give it.
std::uint32_t TotalHashMB(std::uint32_t nHashSize, std::uint32_t nMemory)
{
    std::uint32_t s = nHashSize;
    if (s == 0)
        s = nMemory / 2 > 400 ? 400 : nMemory / 2;
    // Leave 256 MB to the rest of the system. With less than that installed the difference would wrap
    // into a huge size, so the tables then take the least.
    if (nMemory - s < 256)
        s = nMemory > 256 ? nMemory - 256 : 0;
    if (s < 32)
        s = 32;
    if (s > 1200)
        s = 1200;
    return s;
}

}  // namespace

// ---- Cells

void CCacheCell::SetScoreKind(int value, int nHSD)
{
    switch (value) {
    case 0: m_nScoreKind = 1; break;
    case -1: m_nScoreKind = 2; break;
    case 1: m_nScoreKind = 3; break;
    case kMateScore: m_nScoreKind = 4; break;
    case -kMateScore: m_nScoreKind = 5; break;
    default: m_nScoreKind = 0; break;
    }
    m_nHSD = static_cast<std::uint8_t>(nHSD);
}

void CCacheCell::SetMove(const CSST* pSST)
{
    PackMove(pSST, m_nMoveKind, m_nMoveFrom, m_nMoveTo, m_nFlags);
}

int CCacheCell::GetSST(const CCacheCell* pCell, CSST& sst, const CBoard& board)
{
    if (!pCell->IsUsed()) {
        MakeEmptyMove(sst);
        return 0;
    }
    return DecodeMove(sst, board, pCell->GetSide(), pCell->m_nMoveKind, pCell->m_nMoveFrom, pCell->m_nMoveTo,
                      pCell->m_nFlags, pCell->m_nHash, pCell->MochigomaPack, true, false);
}

void CCacheTsumeCell::Fill(CCacheTsumeCell& cell, std::uint64_t hash, std::uint32_t pack, int score, int alpha,
                           int beta, int side, int depth, int nHSD, int bExpanded, const CSST* pBest)
{
    cell.m_nHash = hash;
    cell.MochigomaPack = pack;
    cell.m_nFlags = CACHE_USED;
    if (score <= alpha)
        cell.m_nFlags |= CACHE_UPPER;
    else if (score >= beta)
        cell.m_nFlags |= CACHE_LOWER;
    if (score >= kMateThreshold)
        score = kMateScore;
    else if (score <= -kMateThreshold)
        score = -kMateScore;
    cell.m_nScore = static_cast<std::int16_t>(score);
    cell.m_nDepth = static_cast<std::uint8_t>(score == 1 || score == -1 ? 255 : depth);
    cell.m_nSide = static_cast<std::uint8_t>(side);
    cell.m_nHSD = static_cast<std::uint8_t>(nHSD);
    if (bExpanded)
        cell.m_nFlags |= CACHE_BIT5;
    PackMove(pBest, cell.m_nMoveKind, cell.m_nMoveFrom, cell.m_nMoveTo, cell.m_nFlags);
    cell.m_nLock = 0;
    cell.m_nListSize = 0;
    cell.m_nReserved = 0;
    cell.m_nListStart = -1;
    cell.m_nReserved2 = 0;
}

int CCacheTsumeCell::GetSST(const CCacheTsumeCell* pCell, CSST& sst, const CBoard& board, int nMode, int bLog)
{
    if (!pCell->IsUsed()) {
        MakeEmptyMove(sst);
        return 0;
    }
    const bool bDominance = nMode == CCache::MODE_TSUME_UKE && pCell->MochigomaPack != board.MochigomaPack;
    return DecodeMove(sst, board, pCell->m_nSide & 1, pCell->m_nMoveKind, pCell->m_nMoveFrom, pCell->m_nMoveTo,
                      pCell->m_nFlags, pCell->m_nHash, pCell->MochigomaPack, bLog != 0, bDominance);
}

// ---- Sizing

CCacheSizes CCache::CalcSizes(int nHashSize)
{
    CCacheSizes sizes{};
    sizes.m_nMemoryMB = static_cast<std::uint32_t>(GetPhysicalMemoryMB());
    sizes.m_nTotalMB = TotalHashMB(static_cast<std::uint32_t>(nHashSize), sizes.m_nMemoryMB);
    const double t = sizes.m_nTotalMB;
    sizes.m_nNormalMB = static_cast<std::uint32_t>(t * 0.25);
    sizes.m_nTsumeOuteMB = static_cast<std::uint32_t>(t * 0.08);
    sizes.m_nTsumeUkeMB = static_cast<std::uint32_t>(t * 0.27);
    sizes.m_nSSTMB = static_cast<std::uint32_t>(t * 0.15);
    return sizes;
}

// ---- Table life

CCache::~CCache()
{
    Release();
}

void CCache::Release()
{
    FreeTableMemory(m_pCell, m_nTableBytes);
    m_pCell = nullptr;
    m_nTableBytes = 0;
}

int CCache::Init(std::uint32_t nBytes, int nMode)
{
    m_nMode = static_cast<std::uint8_t>(nMode);
    Release();
    m_nUsed = 0;
    m_nCollision = 0;
    const std::uint32_t nLeast = nBytes < kLeastTableBytes ? nBytes : kLeastTableBytes;
    const std::uint32_t nCellSize = static_cast<std::uint32_t>(CellSize());
    char line[160];
    for (std::uint32_t nTry = nBytes;; nTry /= 2) {
        if (nTry < nLeast)
            nTry = nLeast;
        const std::uint32_t n = nTry / nCellSize;
        m_nCellNum = n + 1 + ((n + 1) % 2 == 0 ? 1 : 0);  // always odd
        std::snprintf(line, sizeof(line), "   確保予定 : ハッシュサイズ:%3dMB セル数:%u\r\n", static_cast<int>(nTry >> 20),
                      m_nCellNum);
        OutputLog(line, 0x000000, 0);
        m_pCell = AllocateTableMemory(static_cast<std::size_t>(m_nCellNum) * nCellSize, true);
        if (m_pCell != nullptr) {
            m_nTableBytes = static_cast<std::size_t>(m_nCellNum) * nCellSize;
            std::snprintf(line, sizeof(line), "   ハッシュサイズ:%3dMB セル数:%u\r\n", static_cast<int>(nTry >> 20),
                          m_nCellNum);
            OutputLog(line, 0x000000, 0);
            return 1;
        }
        OutputLog(" CCache::Init() 領域確保エラー\r\n", kError, 0);
        if (nTry == nLeast)
            break;
    }
    m_nCellNum = 0xFFFFFFFFu;
    return 0;
}

void CCache::Clear()
{
    if (m_pCell == nullptr) {
        OutputLog("CCache::Clear() 初期化を行う前にクリアしようとした\r\n", 0x000000, 0);
        return;
    }
    std::memset(m_pCell, 0, static_cast<std::size_t>(m_nCellNum) * static_cast<std::size_t>(CellSize()));
    m_nUsed = 0;
    m_nCollision = 0;
}

void CCache::SetZeroDepth()
{
    if (m_pCell == nullptr) {
        OutputLog("CCache::SetZeroDepth() 初期化を行っていない\r\n", kError, 0);
        return;
    }
    for (std::uint32_t i = 0; i < m_nCellNum; i++) {
        if (CellSize() == 24) {
            Cell(i)->m_nDepth = 0;
            Cell(i)->m_nRepLevel = 0;
        } else {
            TsumeCell(i)->m_nDepth = 0;
        }
    }
}

int CCache::IsFull() const
{
    if (m_pCell == nullptr)
        return 1;
    return static_cast<double>(std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(m_nUsed)).load(std::memory_order_relaxed)) * 100.0 / static_cast<double>(m_nCellNum) >= 90.0 ? 1 : 0;
}

void CCache::Unlock(CCacheCell* pCell)
{
    SpinUnlock(&pCell->m_nLock);
}

void CCache::Unlock(CCacheTsumeCell* pCell)
{
    SpinUnlock(&pCell->m_nLock);
}

// ---- 24-byte tables

CCacheCell* CCache::Find(const Key& key)
{
    // A probe of the other layout would read cells at the wrong stride.
    if (m_pCell == nullptr || CellSize() != sizeof(CCacheCell))
        return nullptr;
    // The normal tables look at a 16-cell window; the repetition table walks its chain, at most once
    // around the table, so a table without an empty cell cannot keep a probe going forever.
    const std::uint32_t nLimit = m_nMode == MODE_NORMAL && m_nCellNum > WINDOW ? WINDOW : m_nCellNum;
    std::uint32_t i = Home(key);
    for (std::uint32_t n = 0; n < nLimit; n++, i = Next(i)) {
        CCacheCell* pCell = Cell(i);
        SpinLock(&pCell->m_nLock);
        if (pCell->IsSame(key.m_nHash, key.m_nPack, key.m_nSide) && pCell->IsUsed())
            return pCell;
        if (!pCell->IsUsed()) {
            if (m_nMode != MODE_NORMAL)
                return pCell;
            SpinUnlock(&pCell->m_nLock);
            return nullptr;
        }
        SpinUnlock(&pCell->m_nLock);
    }
    return nullptr;
}

CCacheCell* CCache::Get(const CBoard& board)
{
    return Find(MakeKey(board));
}

CCacheCell* CCache::GetByKey(const CBoardKey& key)
{
    return Find(MakeKey(key));
}

void CCache::GetCopy(const CBoard& board, CCacheCell& out)
{
    // The repetition table holds only the game's positions and is often empty: its probe, at every node,
    // then touches no cell.
    CCacheCell* pCell = m_nMode == MODE_SENNICHITE && IsEmpty() ? nullptr : Get(board);
    CopyOut(pCell, out);
    if (pCell == nullptr)
        out.m_nScoreKind = 0;
}

void CCache::Set(const CBoard& board, const CCacheCell& record)
{
    if (m_pCell == nullptr)
        return;
    const Key key = MakeKey(board);
    CCacheCell* pTarget = nullptr;
    if (CellSize() != sizeof(CCacheCell))
        return;
    if (m_nMode == MODE_NORMAL) {
        // The first empty or matching cell of the window, else the shallowest ordinary entry in it.
        // Only one cell lock is held at a time: windows wrap round the end of the table, so holding a
        // victim while locking further cells could close a cycle with another thread's window.
        const std::uint32_t nLimit = m_nCellNum > WINDOW ? WINDOW : m_nCellNum;
        CCacheCell* pVictim = nullptr;
        int nMinDepth = 256;
        std::uint32_t i = Home(key);
        for (std::uint32_t n = 0; n < nLimit; n++, i = Next(i)) {
            CCacheCell* pCell = Cell(i);
            SpinLock(&pCell->m_nLock);
            if (!pCell->IsUsed() || pCell->IsSame(key.m_nHash, key.m_nPack, key.m_nSide)) {
                pTarget = pCell;
                break;
            }
            if (!pCell->IsMate() && pCell->m_nDepth < nMinDepth) {
                pVictim = pCell;
                nMinDepth = pCell->m_nDepth;
            }
            SpinUnlock(&pCell->m_nLock);
        }
        if (pTarget == nullptr) {
            if (pVictim == nullptr)
                return;
            // The victim may have changed since it was looked at; it is replaced only while it is
            // still an ordinary entry, and by the usual depth rule below.
            SpinLock(&pVictim->m_nLock);
            pTarget = pVictim;
        }
        if (pTarget->IsUsed() && pTarget->IsMate()) {
            SpinUnlock(&pTarget->m_nLock);
            return;
        }
    } else {
        pTarget = Find(key);
        if (pTarget == nullptr)
            return;
    }
    StoreByDepth(pTarget, record, m_nMode != MODE_NORMAL);
}

template <typename TCell>
void CCache::StoreByDepth(TCell* pTarget, const TCell& record, bool bFullCheck)
{
    if (!pTarget->IsUsed()) {
        // A table that fills up (mate and repetition tables at 90 %) takes no new positions.
        if (bFullCheck && IsFull()) {
            SpinUnlock(&pTarget->m_nLock);
            return;
        }
        WriteAndUnlock(pTarget, record);
        std::atomic_ref<std::uint32_t>(m_nUsed).fetch_add(1, std::memory_order_relaxed);
    } else if (pTarget->m_nDepth > record.m_nDepth) {
        SpinUnlock(&pTarget->m_nLock);
    } else {
        WriteAndUnlock(pTarget, record);
    }
}

void CCache::SetMate(const CBoard& board, const CCacheTsumeCell& record)
{
    if (m_pCell == nullptr || m_nMode != MODE_NORMAL)
        return;
    if (record.m_nScore < kMateThreshold && record.m_nScore > -kMateThreshold)
        return;
    const bool bFirst = record.m_nScore >= kMateThreshold;
    CCacheCell* pCell = Cell(Home(MakeKey(board)));
    SpinLock(&pCell->m_nLock);
    const bool bWasUsed = pCell->IsUsed();
    if (bWasUsed && pCell->IsMate() && pCell->m_nHSD < record.m_nHSD) {
        SpinUnlock(&pCell->m_nLock);
        return;
    }
    CCacheCell cell{};
    cell.m_nHash = record.m_nHash;
    cell.MochigomaPack = record.MochigomaPack;
    cell.m_nScore = static_cast<std::int16_t>(bFirst ? kMateScore : -kMateScore);
    cell.m_nDepth = 255;
    cell.m_nRepLevel = 0;
    cell.m_nScoreKind = bFirst ? 4 : 5;
    cell.m_nHSD = record.m_nHSD;
    cell.m_nFlags = static_cast<std::uint8_t>(CACHE_USED | CACHE_ANY_DEPTH | (record.m_nSide ? CACHE_SIDE : 0) |
                                              (record.m_nFlags & (CACHE_SRC_NARI | CACHE_AFTER_NARI)));
    cell.m_nMoveKind = record.m_nMoveKind;
    cell.m_nMoveFrom = record.m_nMoveFrom;
    cell.m_nMoveTo = record.m_nMoveTo;
    WriteAndUnlock(pCell, cell);
    if (!bWasUsed)
        std::atomic_ref<std::uint32_t>(m_nUsed).fetch_add(1, std::memory_order_relaxed);
}

// ---- 32-byte tables

CCacheTsumeCell* CCache::FindForStore(const Key& key, bool bCount, const CMateProbe* pProbe)
{
    if (m_pCell == nullptr || CellSize() != sizeof(CCacheTsumeCell))
        return nullptr;
    std::uint32_t i = Home(key);
    std::uint32_t n = 0;
    if (pProbe != nullptr && pProbe->m_pTable == this && pProbe->m_nStop != NO_CELL && pProbe->m_nHash == key.m_nHash &&
        pProbe->m_nPack == key.m_nPack && pProbe->m_nSide == key.m_nSide) {
        i = pProbe->m_nStop;
        n = pProbe->m_nPassed;
        if (bCount && pProbe->m_nOtherHash != 0)
            std::atomic_ref<std::uint32_t>(m_nCollision).fetch_add(pProbe->m_nOtherHash, std::memory_order_relaxed);
    }
    for (; n < m_nCellNum; n++, i = Next(i)) {
        CCacheTsumeCell* pCell = TsumeCell(i);
        SpinLock(&pCell->m_nLock);
        if (!pCell->IsUsed() || pCell->IsSame(key.m_nHash, key.m_nPack, key.m_nSide))
            return pCell;
        if (bCount && pCell->m_nHash != key.m_nHash)
            std::atomic_ref<std::uint32_t>(m_nCollision).fetch_add(1, std::memory_order_relaxed);
        SpinUnlock(&pCell->m_nLock);
    }
    return nullptr;
}

CCacheTsumeCell* CCache::GetForStore(const CBoard& board)
{
    return FindForStore(MakeKey(board), true);
}

CCacheTsumeCell* CCache::GetForStoreByKey(const CBoardKey& key)
{
    return FindForStore(MakeKey(key), true);
}

void CCache::GetForStoreCopy(const CBoard& board, CCacheTsumeCell& out)
{
    CopyOut(GetForStore(board), out);
}

// A proven mate of the same board and side holds while the attacker's hand has at least what it had
// then. The attacker is the side to move in the attack table, the other side in the defence table.
bool CCache::CoversAsMate(const CCacheTsumeCell& cell, const Key& key) const
{
    const bool bAttackerFirst = (m_nMode == MODE_TSUME_OUTE) == (key.m_nSide == 0);
    return cell.m_nHash == key.m_nHash && cell.m_nSide == key.m_nSide &&
           cell.m_nScore == (bAttackerFirst ? kMateScore : -kMateScore) &&
           (bAttackerFirst ? MochigomaCovers(key.m_nPack, cell.MochigomaPack)
                           : MochigomaCovers(cell.MochigomaPack, key.m_nPack));
}

std::uint32_t CCache::FindMate(const Key& key, CMateProbe* pProbe)
{
    std::uint32_t nCovering = NO_CELL;
    std::uint32_t nStop = NO_CELL;
    std::uint32_t nPassed = 0;
    std::uint32_t nOtherHash = 0;
    std::uint32_t i = Home(key);
    for (; nPassed < m_nCellNum; nPassed++, i = Next(i)) {
        CCacheTsumeCell* pCell = TsumeCell(i);
        SpinLock(&pCell->m_nLock);
        const bool bUsed = pCell->IsUsed();
        const bool bSame = bUsed && pCell->IsSame(key.m_nHash, key.m_nPack, key.m_nSide);
        if (bUsed && !bSame && nCovering == NO_CELL && CoversAsMate(*pCell, key))
            nCovering = i;
        const bool bOtherHash = pCell->m_nHash != key.m_nHash;
        SpinUnlock(&pCell->m_nLock);
        if (bSame || !bUsed) {
            nStop = i;
            if (bSame)
                nCovering = i;  // the own entry comes first
            break;
        }
        nOtherHash += bOtherHash ? 1 : 0;
    }
    if (pProbe != nullptr)
        *pProbe = CMateProbe{this, key.m_nHash, key.m_nPack, key.m_nSide, nStop, nPassed, nOtherHash};
    return nCovering;
}

CCacheTsumeCell* CCache::GetTsume(const CBoard& board, CMateProbe* pProbe)
{
    if (pProbe != nullptr)
        *pProbe = CMateProbe{};
    if (IsEmpty() || m_pCell == nullptr || CellSize() != sizeof(CCacheTsumeCell))
        return nullptr;
    const Key key = MakeKey(board);
    const std::uint32_t i = FindMate(key, pProbe);
    if (i == NO_CELL)
        return nullptr;
    // Another thread may have written the cell since; it is taken only while it still answers.
    CCacheTsumeCell* pCell = TsumeCell(i);
    SpinLock(&pCell->m_nLock);
    if (pCell->IsUsed() && (pCell->IsSame(key.m_nHash, key.m_nPack, key.m_nSide) || CoversAsMate(*pCell, key)))
        return pCell;
    SpinUnlock(&pCell->m_nLock);
    return nullptr;
}

void CCache::GetTsumeCopy(const CBoard& board, CCacheTsumeCell& out, CMateProbe* pProbe)
{
    CopyOut(GetTsume(board, pProbe), out);
}

void CCache::SetTsume(const CBoard& board, const CCacheTsumeCell& record, const CMateProbe* pProbe)
{
    CCacheTsumeCell* pTarget = FindForStore(MakeKey(board), true, pProbe);
    if (pTarget != nullptr)
        StoreByDepth(pTarget, record, true);
}
