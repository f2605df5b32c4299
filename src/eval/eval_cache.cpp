#include "eval/eval_cache.h"

#include "shared/info_window.h"
#include "shared/utility.h"

#include <cstdio>
#include <new>

CEvalTPT::CEvalTPT() : m_nCellNum(0xFFFFFFFFu), m_nUsed(0), m_nLock(0) {}

CEvalTPT::~CEvalTPT() = default;

int CEvalTPT::Init()
{
    m_pCell.reset();
    m_nCellNum = CELL_NUM;
    m_pCell.reset(new (std::nothrow) CEvalTPTCell[CELL_NUM]);
    if (!m_pCell) {
        OutputLog(" CEvalTPTCell::Init() 領域確保エラー\r\n", 0x000000, 0);
        return 0;
    }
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
    for (std::uint32_t i = 0; i < m_nCellNum; i++)
        m_pCell[i].m_nSide = CEvalTPTCell::EMPTY;
    m_nUsed = 0;
}

// Without a table (a failed Init) every probe misses and every store is dropped.
int CEvalTPT::Probe(const CBoard& board)
{
    if (!m_pCell)
        return NOT_FOUND;
    int score = NOT_FOUND;
    SpinLock(&m_nLock);
    const CEvalTPTCell* pCell = GetCell(board);
    if (pCell->IsUsed() && pCell->IsSame(board))
        score = pCell->m_nScore;
    SpinUnlock(&m_nLock);
    return score;
}

void CEvalTPT::Store(const CBoard& board, int score)
{
    if (!m_pCell)
        return;
    SpinLock(&m_nLock);
    CEvalTPTCell* pCell = GetCell(board);
    if (!pCell->IsUsed())
        m_nUsed++;
    pCell->Set(board, score);
    SpinUnlock(&m_nLock);
}
