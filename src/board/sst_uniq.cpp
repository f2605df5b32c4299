// CSSTUniq, the set of moves a node has already handed out, and the list filters that use it.
#include "board/board.h"
#include "shared/info_window.h"

namespace {

constexpr int kUniqBits = 810 * 8;
// The filters' mark in m_nScore: the 16-bit pattern 35535.
constexpr std::int16_t kUniqMark = static_cast<std::int16_t>(35535 - 65536);

// The bit of a move: (piece x 81 + destination) x 2 + promotion; kUniqBits or more overflows.
int UniqBit(const CSST& sst)
{
    const int pos = sst.m_nAfterPos;
    const int row = (pos - BOARD_ORIGIN) / BOARD_WIDTH;
    const int col = (pos - BOARD_ORIGIN) % BOARD_WIDTH;
    if (pos < BOARD_ORIGIN || row > 8 || col > 8)
        return kUniqBits;  // no board square: counts as an overflow
    return (sst.m_nSrcIndex * 81 + 9 * row + col) * 2 + sst.m_bAfterNari;
}

}  // namespace

void CSSTUniq::Clear()
{
    for (auto& b : m_Bits)
        b = 0;
    m_bPass = 0;
}

int CSSTUniq::Set(const CSST& sst)
{
    if (sst.m_nStatus == SST_PASS) {
        if (m_bPass)
            return 0;
        m_bPass = 1;
        return 1;
    }
    const int bit = UniqBit(sst);
    if (bit >= kUniqBits) {
        OutputLog("CSSTUniq::Set() オーバーフロー!!\r\n", 0x000080, 0);
        return 0;
    }
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit & 7));
    if (m_Bits[bit >> 3] & mask)
        return 0;
    m_Bits[bit >> 3] |= mask;
    return 1;
}

int CSSTUniq::isSet(const CSST& sst) const
{
    if (sst.m_nStatus == SST_PASS)
        return m_bPass ? 1 : 0;
    const int bit = UniqBit(sst);
    if (bit >= kUniqBits) {
        OutputLog("CSSTUniq::isSet() オーバーフロー!!\r\n", 0x000080, 0);
        sst.Dump();
        sst.LogText();
        return 0;
    }
    return (m_Bits[bit >> 3] >> (bit & 7)) & 1;
}

void CSSTBase::RemoveGenerated(CSSTUniq* pUniq)
{
    if (pUniq == nullptr)
        return;
    for (int i = 0; i < m_nSize; i++)
        m_pSST[i].m_nScore = pUniq->isSet(m_pSST[i]) ? kUniqMark : 0;
    RemoveByScore(kUniqMark);
}

void CSSTBase::AddUniqAll(CSSTUniq* pUniq)
{
    if (pUniq == nullptr)
        return;
    for (int i = 0; i < m_nSize; i++)
        m_pSST[i].m_nScore = pUniq->Set(m_pSST[i]) ? 0 : kUniqMark;
    RemoveByScore(kUniqMark);
}

void CSSTBase::MarkAllUniq(CSSTUniq* pUniq)
{
    if (pUniq == nullptr)
        return;
    for (int i = 0; i < m_nSize; i++)
        pUniq->Set(m_pSST[i]);
}
