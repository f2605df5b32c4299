/*
 * Holds the evaluation cache's table. Init allocates CELL_NUM cells on a 2 MB boundary, constructs
 * them and clears them. Probe and Store reach a cell through CellFor and read or write it only
 * while holding that cell's spin lock. Store adds to m_nUsed only when it fills an empty cell.
 */
#include "eval/eval_cache.h"

#include "shared/info_window.h"
#include "shared/utility.h"

#include <cstdio>
#include <new>

#include <sys/mman.h>

namespace {

// 2 << 20 bytes, 2 MB. The deleter must free with this same alignment.
constexpr std::align_val_t kCellAlign{std::size_t{2} << 20};

}  // namespace

void CEvalTPTCellFree::operator()(CEvalTPTCell* p) const
{
    ::operator delete[](p, kCellAlign);
}

CEvalTPT::CEvalTPT() : m_nCellNum(0xFFFFFFFFu), m_nUsed(0) {}

CEvalTPT::~CEvalTPT() = default;

int CEvalTPT::Init()
{
    // Drops any earlier table first, so a failed Init leaves none and Probe and Store do nothing.
    m_pCell.reset();
    m_nCellNum = CELL_NUM;
    const std::size_t nBytes = sizeof(CEvalTPTCell) * CELL_NUM;
    void* p = ::operator new[](nBytes, kCellAlign, std::nothrow);
    if (p == nullptr) {
        OutputLog(" CEvalTPTCell::Init() 領域確保エラー\r\n", 0x000000, 0);
        return 0;
    }
#ifdef MADV_HUGEPAGE
    // Before the first write (Clear below): the pages then come in large where the system has them. A
    // hint; refused, the table works the same.
    madvise(p, nBytes, MADV_HUGEPAGE);
#endif
    // The cells are trivial, so their fields stay unset until Clear below.
    m_pCell.reset(new (p) CEvalTPTCell[CELL_NUM]);
    char line[128];
    std::snprintf(line, sizeof(line), "   ハッシュサイズ:%3dMB セル数:%d\r\n", SIZE_MB, static_cast<int>(m_nCellNum));
    OutputLog(line, 0x000000, 0);
    Clear();
    return 1;
}

void CEvalTPT::Clear()
{
    if (!m_pCell) {
        OutputLog("CEvalTPT::Clear() 初期化を行う前にクリアしようとした\r\n", 0x000000, 0);
        return;
    }
    for (std::uint32_t i = 0; i < m_nCellNum; i++) {
        m_pCell[i].m_nSide = CEvalTPTCell::EMPTY;
        m_pCell[i].m_nLock = 0;
    }
    m_nUsed = 0;
}

// Without a table (a failed Init) every probe misses and every store is dropped.
int CEvalTPT::Probe(const CBoard& board, std::uint64_t formKey)
{
    CEvalTPTCell* pCell = CellFor(board, formKey);
    if (pCell == nullptr)
        return NOT_FOUND;
    const std::uint64_t hash = board.m_nHash ^ formKey;
    int score = NOT_FOUND;
    SpinLock(&pCell->m_nLock);
    // The cell index alone does not identify a position: the hash (with formKey folded in), the
    // hand pack and the side to move must all match.
    if (pCell->IsUsed() && pCell->m_nHash == hash && pCell->MochigomaPack == board.MochigomaPack &&
        pCell->m_nSide == board.m_nSide)
        score = pCell->m_nScore;
    SpinUnlock(&pCell->m_nLock);
    return score;
}

void CEvalTPT::Store(const CBoard& board, int score, std::uint64_t formKey)
{
    CEvalTPTCell* pCell = CellFor(board, formKey);
    if (pCell == nullptr)
        return;
    SpinLock(&pCell->m_nLock);
    // Checked before Set, which makes the cell used, so overwrites are not counted.
    if (!pCell->IsUsed())
        CountFill();
    pCell->Set(board.m_nHash ^ formKey, board, score);
    SpinUnlock(&pCell->m_nLock);
}
