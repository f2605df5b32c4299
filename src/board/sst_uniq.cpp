// CSSTUniq, the set of moves a node has already handed out, and the list filters that use it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"
#include "shared/info_window.h"

namespace {

constexpr int kUniqBits = 810 * 8;
// The filters' mark in m_nScore: the 16-bit pattern 35535.
constexpr std::int16_t kUniqMark = static_cast<std::int16_t>(35535 - 65536);

// The 81-square index of every destination byte, -1 for a byte that names no board square.
struct CUniqSquares {
    std::int16_t m_nIndex[256];
};
constexpr CUniqSquares MakeUniqSquares()
{
    CUniqSquares t{};
    for (int pos = 0; pos < 256; pos++) {
        const int row = (pos - BOARD_ORIGIN) / BOARD_WIDTH;
        const int col = (pos - BOARD_ORIGIN) % BOARD_WIDTH;
        t.m_nIndex[pos] = static_cast<std::int16_t>(pos < BOARD_ORIGIN || row > 8 || col > 8 ? -1 : 9 * row + col);
    }
    return t;
}
constexpr CUniqSquares kUniqSquares = MakeUniqSquares();

// The bit of a move: (piece x 81 + destination) x 2 + promotion; kUniqBits or more overflows.
int UniqBit(const CSST& sst)
{
    const int sq = kUniqSquares.m_nIndex[sst.m_nAfterPos];
    if (sq < 0)
        return kUniqBits;  // no board square: counts as an overflow
    return (sst.m_nSrcIndex * 81 + sq) * 2 + sst.m_bAfterNari;
}

}  // namespace

void CSSTUniq::Clear()
{
#if defined(__SSE2__)
    // Every node clears the set: 16 bytes a store, the last store overlapping the one before it.
    static_assert(sizeof m_Bits >= 16);
    constexpr std::size_t kLast = sizeof m_Bits - 16;
    const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 51
    for (std::size_t i = 0; i < kLast; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m_Bits + i), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(m_Bits + kLast), zero);
#else
    std::memset(m_Bits, 0, sizeof m_Bits);
#endif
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
    // One pass: every move gets the filter's mark or 0 as its score, and the unmarked ones close up.
    int n = 0;
    for (int i = 0; i < m_nSize; i++) {
        const CSST& m = m_pSST[i];
        // isSet, with its test of a plain move made here; a pass or a move off the board goes the long way.
        const int bit = m.m_nStatus == SST_PASS ? kUniqBits : UniqBit(m);
        const bool bSet = bit < kUniqBits ? ((pUniq->m_Bits[bit >> 3] >> (bit & 7)) & 1) != 0 : pUniq->isSet(m) != 0;
        m_pSST[i].m_nScore = bSet ? kUniqMark : 0;
        if (!bSet)
            m_pSST[n++] = m_pSST[i];
    }
    m_nSize = n;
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
